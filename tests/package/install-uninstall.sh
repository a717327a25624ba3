#!/usr/bin/env bash
# `make install` into a prefix and `make uninstall` after it: every file the
# install leaves (the desktop, icon and MIME caches it makes among them) is in
# its manifest, and the uninstall takes away what the install made and
# nothing that was there before, the empty folders of a fresh system's prefix
# among them. Done twice: into a prefix that is there, and into one the
# install makes; then once refused for want of rights, and again with them.
#   install-uninstall.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
root=$(mktemp -d "${TMPDIR:-/tmp}/tallyo-prefix.XXXXXX")
trap 'rm -rf "$root"' EXIT
manifest=$build/install_manifest.txt
folders=$build/install_folders.txt
fail=0

# roundtrip PREFIX CACHE...: installs, checks the manifest and that it lists
# the caches made, uninstalls, and compares what is left with what was there.
roundtrip() {
  local prefix=$1 before after
  shift
  before=$(find "$root" -mindepth 1 | sort)
  rm -f "$manifest" "$folders"
  cmake --install "$build" --prefix "$prefix" >/dev/null
  while IFS= read -r file; do
    if ! grep -qxF "$file" "$manifest"; then
      grep -qxF "$file" <<<"$before" || { echo "not in the manifest: $file"; fail=1; }
    fi
  done < <(find "$prefix" -type f -o -type l)
  for cache in "$@"; do
    grep -qxF "$prefix/$cache" "$manifest" || { echo "the cache $cache was not made or not listed"; fail=1; }
  done
  echo "installed $(wc -l <"$manifest") files into $prefix"

  cmake -DMANIFEST="$manifest" -DFOLDERS="$folders" -P "$source/cmake/Uninstall.cmake" >/dev/null
  after=$(find "$root" -mindepth 1 | sort)
  if [ "$after" != "$before" ]; then
    echo "left after uninstall:"; comm -13 <(echo "$before") <(echo "$after")
    echo "taken away by uninstall:"; comm -23 <(echo "$before") <(echo "$after")
    fail=1
  fi
  [ ! -e "$manifest" ] || { echo "the manifest was kept"; fail=1; }
  [ ! -e "$folders" ] || { echo "the list of folders was kept"; fail=1; }
}

# A fresh system's prefix: empty bin/, lib/ and share/ folders, and the icon
# theme's index, as a real one has, so the icon cache is made too.
existing=$root/usr/local
mkdir -p "$existing/bin" "$existing/lib" "$existing/share/applications" "$existing/share/icons/hicolor"
if [ -f /usr/share/icons/hicolor/index.theme ]; then
  cp /usr/share/icons/hicolor/index.theme "$existing/share/icons/hicolor/"
else
  printf '[Icon Theme]\nName=Hicolor\nDirectories=scalable/apps\n\n[scalable/apps]\nSize=64\nType=Scalable\n' \
    >"$existing/share/icons/hicolor/index.theme"
fi
roundtrip "$existing" share/mime/mime.cache share/applications/mimeinfo.cache share/icons/hicolor/icon-theme.cache

# A prefix of its own, which the install makes (and the folder above it);
# without the icon theme's index there is no icon cache to make.
roundtrip "$root/opt/tallyo" share/mime/mime.cache share/applications/mimeinfo.cache

# Without the right to remove the files (sudo forgotten) the uninstall fails,
# and its manifest lists what it could not remove, so that a second run with
# the rights removes everything. The refused run is a user's who may remove
# the program's folder only.
refused() {
  local prefix=$root/refused lists=$root/lists before after left
  before=$(find "$root" -mindepth 1 | sort)
  rm -f "$manifest" "$folders"
  cmake --install "$build" --prefix "$prefix" >/dev/null
  mkdir "$lists"
  cp "$manifest" "$lists/manifest"
  cp "$folders" "$lists/folders"
  chmod -R a+rX "$root"
  chown -R nobody "$lists" "$prefix/bin"
  if setpriv --reuid=nobody --regid=nogroup --clear-groups -- \
       cmake -DMANIFEST="$lists/manifest" -DFOLDERS="$lists/folders" -P "$source/cmake/Uninstall.cmake" \
       >"$lists/refused.log" 2>&1; then
    echo "an uninstall without the rights succeeded:"; cat "$lists/refused.log"; fail=1
  fi
  grep -q "could not remove" "$lists/refused.log" || { echo "the refusal was not said:"; cat "$lists/refused.log"; fail=1; }
  if [ ! -s "$lists/manifest" ]; then
    echo "the manifest was not kept"; fail=1
  else
    left=$(while IFS= read -r file || [ -n "$file" ]; do if [ -e "$file" ] || [ -L "$file" ]; then echo "$file"; fi; done <"$manifest")
    [ "$(sort "$lists/manifest")" = "$(sort <<<"$left")" ] ||
      { echo "the kept manifest is not what is left:"; diff <(sort "$lists/manifest") <(sort <<<"$left"); fail=1; }
    [ ! -e "$prefix/bin/tallyo" ] || { echo "what the user may remove was not removed"; fail=1; }
  fi
  cmake -DMANIFEST="$lists/manifest" -DFOLDERS="$lists/folders" -P "$source/cmake/Uninstall.cmake" >/dev/null ||
    { echo "the second uninstall failed"; fail=1; }
  rm -rf "$lists"
  after=$(find "$root" -mindepth 1 | sort)
  if [ "$after" != "$before" ]; then
    echo "left after the second uninstall:"; comm -13 <(echo "$before") <(echo "$after"); fail=1
  fi
}
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
  refused
else
  echo "not root: the uninstall without rights is not tried"
fi

[ $fail = 0 ] && echo "install and uninstall: clean"
exit $fail
