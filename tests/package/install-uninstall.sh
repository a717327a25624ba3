#!/usr/bin/env bash
# `make install` into a fresh prefix and `make uninstall` after it: every file
# the install leaves (the desktop, icon and MIME caches it makes among them)
# is in its manifest, and the uninstall leaves nothing behind.
#   install-uninstall.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/tallyo-prefix.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
# The prefix's share/ holds the icon theme's index, as a real one does, so
# the icon cache is made too.
mkdir -p "$prefix/share/icons/hicolor"
if [ -f /usr/share/icons/hicolor/index.theme ]; then
  cp /usr/share/icons/hicolor/index.theme "$prefix/share/icons/hicolor/"
else
  printf '[Icon Theme]\nName=Hicolor\nDirectories=scalable/apps\n\n[scalable/apps]\nSize=64\nType=Scalable\n' \
    >"$prefix/share/icons/hicolor/index.theme"
fi

manifest=$build/install_manifest.txt
rm -f "$manifest"
cmake --install "$build" --prefix "$prefix" >/dev/null
fail=0
while IFS= read -r file; do
  [ "$file" = "$prefix/share/icons/hicolor/index.theme" ] && continue
  if ! grep -qxF "$file" "$manifest"; then
    echo "not in the manifest: $file"; fail=1
  fi
done < <(find "$prefix" -type f -o -type l)
for cache in share/mime/mime.cache share/applications/mimeinfo.cache share/icons/hicolor/icon-theme.cache; do
  grep -qxF "$prefix/$cache" "$manifest" || { echo "the cache $cache was not made or not listed"; fail=1; }
done
echo "installed $(wc -l <"$manifest") files"

cmake -DMANIFEST="$manifest" -P "$source/cmake/Uninstall.cmake" >/dev/null
left=$(find "$prefix" -mindepth 1 ! -path "$prefix/share" ! -path "$prefix/share/icons" \
  ! -path "$prefix/share/icons/hicolor" ! -path "$prefix/share/icons/hicolor/index.theme")
if [ -n "$left" ]; then
  echo "left after uninstall:"; echo "$left"; fail=1
fi
[ ! -e "$manifest" ] || { echo "the manifest was kept"; fail=1; }
[ $fail = 0 ] && echo "install and uninstall: clean"
exit $fail
