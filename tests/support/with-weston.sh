#!/usr/bin/env bash
# Runs COMMAND in a Wayland session of its own: weston with XWayland, in a
# private runtime folder. Weston draws into a private Xvfb (its X11 back-end)
# rather than headless, since only that gives its seat a pointer and a
# keyboard: the test moves the pointer and types through the compositor, as a
# user would, by XTest on that outer display.
#
#   [TALLYO_WESTON_PANEL=top] with-weston.sh COMMAND...
#
# COMMAND sees WAYLAND_DISPLAY (an absolute socket path), XDG_SESSION_TYPE=
# wayland, DISPLAY (XWayland's), TALLYO_TEST_WAYLAND=1, TALLYO_TEST_DISPLAY=1
# (a test program's own windows show there too) and TALLYO_TEST_SEAT_DISPLAY
# (the outer display, where input is made).
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND..." >&2
  exit 2
fi
for tool in weston Xwayland Xvfb; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "with-weston.sh: $tool is missing (scripts/install-deps --test installs it)" >&2
    exit 1
  fi
done

dir=$(mktemp -d "${TMPDIR:-/tmp}/tallyo-weston.XXXXXX")
chmod 700 "$dir"
mkdir -m 700 "$dir/run"
# XWayland's socket folder, which a machine without an X server lacks.
mkdir -p /tmp/.X11-unix 2>/dev/null && chmod 1777 /tmp/.X11-unix 2>/dev/null || true

cleanup() {
  for f in "$dir/weston.pid" "$dir/xvfb.pid"; do
    if [ -s "$f" ]; then
      kill "$(cat "$f")" 2>/dev/null || true
    fi
  done
  sleep 0.3
  rm -rf "$dir"
}
trap cleanup EXIT

setsid -f bash -c 'echo $$ >"$1/xvfb.pid"; exec Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset \
  3>"$1/display" </dev/null >"$1/xvfb.log" 2>&1' xvfb "$dir"
for _ in $(seq 100); do
  [ -s "$dir/display" ] && break
  sleep 0.1
done
if [ ! -s "$dir/display" ]; then
  echo "with-weston.sh: Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi
outer=":$(tr -d '[:space:]' <"$dir/display")"

# No panel of the shell's own along the top edge, where the notch sits,
# unless TALLYO_WESTON_PANEL names its place (weston's own default is top).
# As root weston needs nothing more; its clients (the on-screen keyboard) may
# fail harmlessly.
printf '[core]\nidle-time=0\n[shell]\npanel-position=%s\nlocking=false\n' "${TALLYO_WESTON_PANEL:-none}" \
  >"$dir/weston.ini"
DISPLAY=$outer XDG_RUNTIME_DIR="$dir/run" setsid -f bash -c 'echo $$ >"$1/weston.pid"; exec weston \
  --backend=x11-backend.so --xwayland --socket=wayland-tallyo --width=1920 --height=1080 --idle-time=0 \
  --config="$1/weston.ini" --log="$1/weston.log" </dev/null >"$1/weston.out" 2>&1' weston "$dir"
display=""
for _ in $(seq 200); do
  display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$dir/weston.log" 2>/dev/null | tail -1 || true)
  [ -n "$display" ] && [ -S "$dir/run/wayland-tallyo" ] && break
  sleep 0.1
done
if [ -z "$display" ]; then
  echo "with-weston.sh: weston did not start XWayland:" >&2
  cat "$dir/weston.log" "$dir/weston.out" >&2 || true
  exit 1
fi
# XWayland starts on its first client.
for _ in $(seq 100); do
  DISPLAY=$display xprop -root >/dev/null 2>&1 && break
  sleep 0.1
done
echo "with-weston.sh: weston on $outer, XWayland on $display"

status=0
env WAYLAND_DISPLAY="$dir/run/wayland-tallyo" XDG_SESSION_TYPE=wayland DISPLAY="$display" \
  TALLYO_TEST_WAYLAND=1 TALLYO_TEST_DISPLAY=1 TALLYO_TEST_SEAT_DISPLAY="$outer" "$@" || status=$?
exit $status
