#!/usr/bin/env bash
# One Xvfb server for the tests that need a real X server (hot keys, window
# properties), shared by a CTest run through a fixture.
#
#   xvfb.sh start STATE [--wm]   starts Xvfb on a free display, notes it in STATE;
#                                with --wm, openbox manages its windows
#   xvfb.sh run STATE COMMAND... runs COMMAND against that display
#   xvfb.sh stop STATE           stops the server (and its window manager)
#
# COMMAND sees DISPLAY, TALLYO_TEST_X11=1 and Qt's xcb platform, and
# TALLYO_TEST_WM=1 when a window manager runs.
set -euo pipefail

action=${1:-}
state=${2:-}
if [ -z "$action" ] || [ -z "$state" ]; then
  echo "usage: $0 start|run|stop STATE [COMMAND...]" >&2
  exit 2
fi
shift 2

case "$action" in
start)
  if [ -f "$state" ]; then
    "$0" stop "$state" || true
  fi
  dir=$(mktemp -d "${TMPDIR:-/tmp}/tallyo-xvfb.XXXXXX")
  # -displayfd picks a free display and writes its number when ready. Xvfb
  # runs in a session of its own so the fixture test can end.
  setsid -f bash -c 'echo $$ >"$1/pid"; exec Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset \
    3>"$1/display" </dev/null >"$1/log" 2>&1' xvfb "$dir"
  for _ in $(seq 100); do
    [ -s "$dir/display" ] && break
    sleep 0.1
  done
  if [ ! -s "$dir/display" ]; then
    echo "xvfb.sh: Xvfb did not start:" >&2
    cat "$dir/log" >&2
    rm -rf "$dir"
    exit 1
  fi
  display=$(tr -d '[:space:]' <"$dir/display")
  pid=$(tr -d '[:space:]' <"$dir/pid")
  printf 'display=:%s\npid=%s\nlog=%s\n' "$display" "$pid" "$dir" >"$state"
  echo "xvfb.sh: Xvfb $pid on :$display"
  if [ "${1:-}" = "--wm" ]; then
    # openbox's defaults, in a home of its own.
    mkdir -p "$dir/home"
    DISPLAY=":$display" HOME="$dir/home" setsid -f bash -c 'echo $$ >"$1/wmpid"; exec openbox --sm-disable \
      </dev/null >"$1/wm.log" 2>&1' openbox "$dir"
    for _ in $(seq 100); do
      DISPLAY=":$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      sleep 0.1
    done
    if ! DISPLAY=":$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
      echo "xvfb.sh: openbox did not start:" >&2
      cat "$dir/wm.log" >&2
      "$0" stop "$state"
      exit 1
    fi
    printf 'wm=%s\n' "$(tr -d '[:space:]' <"$dir/wmpid")" >>"$state"
    echo "xvfb.sh: openbox on :$display"
  fi
  ;;
run)
  if [ ! -f "$state" ]; then
    echo "xvfb.sh: no server noted in $state (run the xvfb_start test first)" >&2
    exit 1
  fi
  display=$(sed -n 's/^display=//p' "$state")
  export DISPLAY="$display" TALLYO_TEST_X11=1 TALLYO_TEST_DISPLAY=1 QT_QPA_PLATFORM=xcb
  if grep -q '^wm=' "$state"; then
    export TALLYO_TEST_WM=1
  fi
  exec "$@"
  ;;
stop)
  [ -f "$state" ] || exit 0
  wm=$(sed -n 's/^wm=//p' "$state")
  if [ -n "$wm" ] && kill -0 "$wm" 2>/dev/null; then
    kill "$wm"
  fi
  pid=$(sed -n 's/^pid=//p' "$state")
  dir=$(sed -n 's/^log=//p' "$state")
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
  fi
  [ -n "$dir" ] && rm -rf "$dir"
  rm -f "$state"
  ;;
*)
  echo "usage: $0 start|run|stop STATE [COMMAND...]" >&2
  exit 2
  ;;
esac
