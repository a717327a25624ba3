#!/usr/bin/env bash
# The Debian changelog made from the metadata's releases: every release in
# the metadata's order with its paragraphs and items as entries, and a
# version the metadata does not list refused.
#   changelog.sh SOURCE_DIR
set -euo pipefail
source=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/tallyo-changelog.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail=0
cmake -DMETAINFO="$source/tests/package/fixtures/two-releases.metainfo.xml" -DVERSION=0.2 -DOUT="$work/changelog" \
  -P "$source/cmake/Changelog.cmake"
cat >"$work/expected" <<'END'
tallyo (0.2) unstable; urgency=medium

  * Faster start; & a smaller window.
  * A long item that goes on and on about what changed so that it has to wrap
    onto a second line

 -- The tallyo developers <dev@tallyo.app>  Mon, 01 Mar 2027 12:00:00 +0000

tallyo (0.1) unstable; urgency=medium

  * Release 0.1.

 -- The tallyo developers <dev@tallyo.app>  Sun, 27 Dec 2026 12:00:00 +0000
END
diff -u "$work/expected" "$work/changelog" || fail=1
if command -v dpkg-parsechangelog >/dev/null 2>&1; then
  [ "$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>&1)" = 0.2 ] || { echo "dpkg-parsechangelog disagrees"; fail=1; }
  dpkg-parsechangelog -l "$work/changelog" --all >/dev/null 2>"$work/warnings" || fail=1
  [ ! -s "$work/warnings" ] || { cat "$work/warnings"; fail=1; }
fi
# A version bump without its release in the metadata stops the build.
if cmake -DMETAINFO="$source/tests/package/fixtures/two-releases.metainfo.xml" -DVERSION=0.3 -DOUT="$work/bumped" \
  -P "$source/cmake/Changelog.cmake" 2>"$work/error"; then
  echo "a version the metadata does not list was accepted"; fail=1
fi
tr -s " \n" "  " <"$work/error" | grep -q "lists no release 0.3" || { cat "$work/error"; fail=1; }
[ $fail = 0 ] && echo "changelog: as the releases say"
exit $fail
