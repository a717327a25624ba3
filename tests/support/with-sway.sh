#!/usr/bin/env bash
# Runs COMMAND in a Wayland session of its own: sway, headless, with
# XWayland, in a private runtime folder.
#
#   with-sway.sh COMMAND...
#
# sway refuses root: run as root, the script makes an unprivileged user
# (tallyo-sway) and runs sway as that user, in a private mount, network and
# process namespace, where sway's XWayland takes a display number no other
# test sees. COMMAND itself runs as the caller, let into XWayland by name.
# Run by anyone else, sway runs as the caller.
#
# COMMAND sees WAYLAND_DISPLAY (an absolute socket path), SWAYSOCK,
# XDG_SESSION_TYPE=wayland, DISPLAY (XWayland's), TALLYO_TEST_WAYLAND=1,
# TALLYO_TEST_COMPOSITOR=sway and TALLYO_TEST_OUTPUT (the output's size,
# 1512x982). The output has no input devices: a test makes its own through
# the compositor (TALLYO_TEST_POINTER, wtype).
# Exits 77 (a skipped test) when sway cannot be run here.
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND..." >&2
  exit 2
fi
for tool in sway swaymsg Xwayland xhost dbus-run-session; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "with-sway.sh: $tool is missing (scripts/install-deps --test installs it)" >&2
    exit 1
  fi
done

user=tallyo-sway
if [ "$(id -u)" -eq 0 ] && [ -z "${TALLYO_SWAY_INSIDE:-}" ]; then
  if ! id "$user" >/dev/null 2>&1; then
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" 2>/dev/null ||
      id "$user" >/dev/null 2>&1 || {
      echo "with-sway.sh: SKIPPED: sway refuses root, and no user $user could be made" >&2
      exit 77
    }
  fi
  if unshare --mount --net --pid --fork true 2>/dev/null; then
    exec env TALLYO_SWAY_INSIDE=1 unshare --mount --net --pid --fork --kill-child --mount-proc bash "$0" "$@"
  fi
  export TALLYO_SWAY_INSIDE=0
fi

mkdir -p /tmp/.X11-unix 2>/dev/null && chmod 1777 /tmp/.X11-unix 2>/dev/null || true
if [ "${TALLYO_SWAY_INSIDE:-}" = 1 ]; then
  # XWayland's sockets, seen only here.
  mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix
  ip link set lo up 2>/dev/null || true
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/tallyo-sway.XXXXXX")
chmod 755 "$dir"
mkdir -m 700 "$dir/run"
run_as=()
if [ "$(id -u)" -eq 0 ]; then
  chown "$user:" "$dir/run"
  run_as=(setpriv "--reuid=$user" "--regid=$user" --init-groups)
fi

# The seat has no devices of its own; the caller is let into XWayland by its
# user's name, and the display XWayland took is told through a file.
cat >"$dir/sway.conf" <<EOF
xwayland enable
output HEADLESS-1 resolution 1512x982 position 0 0 bg #e0e0e0 solid_color
exec sh -c 'xhost +si:localuser:$(id -un) >/dev/null; echo \$DISPLAY >"$dir/run/display.tmp"; mv "$dir/run/display.tmp" "$dir/run/display"'
EOF
chmod 644 "$dir/sway.conf"

sway_pid=""
cleanup() {
  if [ -n "$sway_pid" ]; then
    SWAYSOCK=$(ls "$dir"/run/sway-ipc.*.sock 2>/dev/null | head -1) swaymsg exit >/dev/null 2>&1 ||
      kill "$sway_pid" 2>/dev/null || true
    for _ in $(seq 50); do
      kill -0 "$sway_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$sway_pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT

"${run_as[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$dir/run" XDG_RUNTIME_DIR="$dir/run" \
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  dbus-run-session -- sway -c "$dir/sway.conf" </dev/null >"$dir/sway.log" 2>&1 &
sway_pid=$!
for _ in $(seq 200); do
  [ -s "$dir/run/display" ] && break
  if ! kill -0 "$sway_pid" 2>/dev/null; then
    break
  fi
  sleep 0.1
done
if [ ! -s "$dir/run/display" ]; then
  echo "with-sway.sh: sway did not start XWayland:" >&2
  cat "$dir/sway.log" >&2 || true
  exit 1
fi
socket=$(ls "$dir"/run/sway-ipc.*.sock | head -1)
wayland=$(ls "$dir"/run/ | grep -E '^wayland-[0-9]+$' | head -1)
display=$(cat "$dir/run/display")
echo "with-sway.sh: sway on $dir/run/$wayland, XWayland on $display"
# No key repeat: on a loaded machine a key the tests type through XTest may
# be held long enough to repeat.
DISPLAY=$display xset r off 2>/dev/null || true

status=0
env WAYLAND_DISPLAY="$dir/run/$wayland" SWAYSOCK="$socket" XDG_SESSION_TYPE=wayland DISPLAY="$display" \
  TALLYO_TEST_WAYLAND=1 TALLYO_TEST_COMPOSITOR=sway TALLYO_TEST_OUTPUT=1512x982 "$@" || status=$?
if [ "$status" -ne 0 ]; then
  echo "with-sway.sh: sway's log:" >&2
  tail -20 "$dir/sway.log" >&2 || true
fi
exit $status
