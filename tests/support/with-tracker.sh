#!/usr/bin/env bash
# Runs a command against a private file index: a new D-Bus session bus with
# Tracker's file miner indexing a throw-away home's "tree" folder, which this
# script fills with a few files of known names, types and dates. The user's
# own index is never touched. The command starts once the miner has indexed
# every file (or the script gives up after a minute); its status is returned.
#
#   with-tracker.sh COMMAND [ARGUMENTS...]
#
# The command sees TALLYO_TEST_TRACKER=1 and TALLYO_TRACKER_TREE (the folder).
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGUMENTS...]" >&2
  exit 2
fi

miner_bin=/usr/libexec/tracker-miner-fs-3
miner_name=org.freedesktop.Tracker3.Miner.Files

if [ "${TALLYO_INSIDE_PRIVATE_BUS:-}" != 1 ]; then
  # The miner never indexes below /tmp, so the home lives in /var/tmp.
  home=$(mktemp -d "${TALLYO_TRACKER_TMPDIR:-/var/tmp}/tallyo-tracker.XXXXXX")
  source "$(dirname "$0")/test-home.sh"
  trap 'remove_test_home "$home"' EXIT
  export HOME="$home"
  export XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
  export XDG_RUNTIME_DIR="$home/run"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
  unset DISPLAY WAYLAND_DISPLAY

  tree="$home/tree"
  mkdir -p "$tree/notes" "$tree/pictures" "$tree/node_modules/lib" "$tree/.hidden"
  # Files the extractor reads without complaint, so each gets its type.
  pdf='JVBERi0xLjQKMSAwIG9iago8PCAvVHlwZSAvQ2F0YWxvZyAvUGFnZXMgMiAwIFIgPj4KZW5kb2JqCjIgMCBvYmoKPDwgL1R5cGUgL1BhZ2VzIC9LaWRzIFszIDAgUl0gL0NvdW50IDEgPj4KZW5kb2JqCjMgMCBvYmoKPDwgL1R5cGUgL1BhZ2UgL1BhcmVudCAyIDAgUiAvTWVkaWFCb3ggWzAgMCA2MCA2MF0gPj4KZW5kb2JqCnhyZWYKMCA0CjAwMDAwMDAwMDAgNjU1MzUgZiAKMDAwMDAwMDAwOSAwMDAwMCBuIAowMDAwMDAwMDU4IDAwMDAwIG4gCjAwMDAwMDAxMTUgMDAwMDAgbiAKdHJhaWxlcgo8PCAvU2l6ZSA0IC9Sb290IDEgMCBSID4+CnN0YXJ0eHJlZgoxODYKJSVFT0YK'
  png='iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg=='
  echo "$pdf" | base64 -d >"$tree/Quarterly Report.pdf"
  echo "$pdf" | base64 -d >"$tree/notes/manual.pdf"
  echo "$png" | base64 -d >"$tree/pictures/holiday.png"
  printf 'plain words only\n' >"$tree/notes/report draft.txt"
  head -c 20000 /dev/zero | tr '\0' 'a' >"$tree/notes/big.txt"
  printf 'nothing here\n' >"$tree/notes/old-report.txt"
  printf 'x\n' >"$tree/node_modules/lib/report.txt"
  printf 'x\n' >"$tree/.hidden/report.txt"
  touch -d '2 days ago' "$tree/Quarterly Report.pdf"
  touch -d '10 days ago' "$tree/notes/manual.pdf" "$tree/notes/report draft.txt"
  touch -d '40 days ago' "$tree/notes/old-report.txt" "$tree/notes/big.txt" "$tree/node_modules"

  # The miner reads its settings through GSettings; a key file keeps them
  # in the private home.
  export GSETTINGS_BACKEND=keyfile
  schema=org.freedesktop.Tracker3.Miner.Files
  gsettings set $schema index-recursive-directories "['$tree']"
  gsettings set $schema index-single-directories "[]"
  gsettings set $schema index-applications false
  gsettings set $schema index-removable-devices false
  gsettings set $schema index-optical-discs false
  gsettings set $schema index-on-battery true
  gsettings set $schema index-on-battery-first-time true
  gsettings set $schema initial-sleep 0
  gsettings set $schema throttle 0

  export TALLYO_INSIDE_PRIVATE_BUS=1 TALLYO_TRACKER_HOME="$home" TALLYO_TRACKER_TREE="$tree"
  status=0
  dbus-run-session -- bash "$0" "$@" || status=$?
  exit "$status"
fi
unset TALLYO_INSIDE_PRIVATE_BUS
home="$TALLYO_TRACKER_HOME"
tree="$TALLYO_TRACKER_TREE"

source "$(dirname "${BASH_SOURCE[0]}")/private-bus.sh"

"$miner_bin" --initial-sleep=0 >"$home/miner.log" 2>&1 &
pids+=("$!")
for _ in $(seq 200); do
  has_name "$miner_name" && break
  sleep 0.05
done
if ! has_name "$miner_name"; then
  echo "with-tracker: the miner did not take $miner_name:" >&2
  cat "$home/miner.log" >&2
  exit 1
fi

# Every file and folder below the tree that is not hidden: the index has it
# once the miner has crawled the tree.
expected=$(find "$tree" -mindepth 1 -not -path '*/.*' | wc -l)
indexed() {
  tracker3 sparql --dbus-service "$miner_name" -q \
    "SELECT (COUNT(DISTINCT ?u) AS ?n) WHERE { ?f a nfo:FileDataObject ; nie:url ?u .
       ?e nie:isStoredAs ?f ; nie:mimeType ?m . FILTER (STRSTARTS(?u, \"file://$tree/\")) }" 2>/dev/null |
    grep -Eo '[0-9]+' | tail -1
}
count=0
for _ in $(seq ${TALLYO_TRACKER_WAIT:-600}); do
  count=$(indexed || echo 0)
  [ "${count:-0}" -ge "$expected" ] && break
  sleep 0.1
done
if [ "${count:-0}" -lt "$expected" ]; then
  echo "with-tracker: the miner indexed $count of $expected entries in time:" >&2
  tracker3 sparql --dbus-service "$miner_name" -q \
    "SELECT DISTINCT ?u ?m WHERE { ?f a nfo:FileDataObject ; nie:url ?u . OPTIONAL { ?e nie:isStoredAs ?f ; nie:mimeType ?m } }" >&2 || true
  cat "$home/miner.log" >&2
  exit 1
fi

export TALLYO_TEST_TRACKER=1
status=0
"$@" || status=$?
exit "$status"
