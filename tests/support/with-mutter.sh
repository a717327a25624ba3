#!/usr/bin/env bash
# Runs COMMAND in a Wayland session of its own: GNOME's compositor (mutter),
# headless, with the XWayland it starts, on a private session bus and in a
# private runtime folder.
#
#   with-mutter.sh COMMAND...
#
# As root, mutter runs as an unprivileged user (tallyo-sway, as for sway:
# a desktop's compositor runs as its user) in a private mount, network and
# process namespace, where its XWayland's sockets are seen by no other test.
# COMMAND itself runs as the caller, let into XWayland and onto mutter's
# session bus.
#
# COMMAND sees WAYLAND_DISPLAY (an absolute socket path), XDG_SESSION_TYPE=
# wayland, XDG_CURRENT_DESKTOP=GNOME, DISPLAY (XWayland's), TALLYO_TEST_WAYLAND=1,
# TALLYO_TEST_COMPOSITOR=mutter, TALLYO_TEST_OUTPUT (the monitor's size,
# 1512x982) and TALLYO_TEST_MUTTER_BUS (mutter's session bus, where its
# remote-desktop service makes input). The monitor has no input devices: a
# test makes them through that service (TALLYO_TEST_INPUT).
# Exits 77 (a skipped test) when mutter is not installed.
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND..." >&2
  exit 2
fi
if ! command -v mutter >/dev/null 2>&1; then
  echo "with-mutter.sh: SKIPPED: mutter is not installed (scripts/install-deps --test installs it)" >&2
  exit 77
fi
for tool in Xwayland xhost dbus-run-session dbus-daemon; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "with-mutter.sh: $tool is missing (scripts/install-deps --test installs it)" >&2
    exit 1
  fi
done

user=tallyo-sway
if [ "$(id -u)" -eq 0 ] && [ -z "${TALLYO_MUTTER_INSIDE:-}" ]; then
  if ! id "$user" >/dev/null 2>&1; then
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" 2>/dev/null ||
      id "$user" >/dev/null 2>&1 || {
      echo "with-mutter.sh: SKIPPED: no user $user could be made" >&2
      exit 77
    }
  fi
  if unshare --mount --net --pid --fork true 2>/dev/null; then
    exec env TALLYO_MUTTER_INSIDE=1 unshare --mount --net --pid --fork --kill-child --mount-proc bash "$0" "$@"
  fi
  export TALLYO_MUTTER_INSIDE=0
fi

if [ "${TALLYO_MUTTER_INSIDE:-}" = 1 ]; then
  # XWayland's sockets and lock files, seen only here: a lock file left
  # behind would take a display number from everyone else. What the command
  # needs of /tmp (a checkout or build folder there: the working folder, the
  # command, the folders its arguments and environment name) stays in view,
  # bound again from a descriptor opened before the mount.
  kept=()
  while IFS= read -r path; do
    if [ -d "$path" ] && [ "$path" != /tmp/.X11-unix ]; then
      exec {fd}<"$path"
      kept+=("$fd:$path")
    fi
  done < <({ pwd; printf '%s\n' "$0" "$@"; env; } | grep -o '/tmp/[^/:;,= ]\+' | sort -u)
  mount -t tmpfs -o mode=1777 tmpfs /tmp
  for entry in "${kept[@]}"; do
    fd=${entry%%:*} path=${entry#*:}
    mkdir -p "$path"
    mount --no-canonicalize --bind "/proc/self/fd/$fd" "$path"
    exec {fd}<&-
  done
  ip link set lo up 2>/dev/null || true
fi
mkdir -p /tmp/.X11-unix 2>/dev/null && chmod 1777 /tmp/.X11-unix 2>/dev/null || true

dir=$(mktemp -d "${TMPDIR:-/tmp}/tallyo-mutter.XXXXXX")
chmod 755 "$dir"
mkdir -m 700 "$dir/run"
run_as=()
if [ "$(id -u)" -eq 0 ]; then
  chown "$user:" "$dir/run"
  run_as=(setpriv "--reuid=$user" "--regid=$user" --init-groups)
fi

# The user's session bus, which the caller may join too; its socket is in the
# private runtime folder.
cat >"$dir/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:dir=$dir/run</listen>
  <auth>EXTERNAL</auth>
  <standard_session_servicedirs/>
  <policy context="default">
    <allow user="$(id -un)"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
chmod 644 "$dir/bus.conf"

# mutter runs its command once XWayland is up, and quits when it ends: the
# command lets the caller in, tells the display and the bus, and stays.
cat >"$dir/session.sh" <<EOF
xhost +si:localuser:$(id -un) >/dev/null
printf '%s\n%s\n%s\n' "\$DISPLAY" "\$DBUS_SESSION_BUS_ADDRESS" "\$PPID" >"$dir/run/started.tmp"
mv "$dir/run/started.tmp" "$dir/run/started"
exec sleep infinity
EOF
chmod 644 "$dir/session.sh"

mutter_pid=""
cleanup() {
  # mutter itself (under the bus's runner), so it ends its XWayland and
  # takes its lock files away.
  local pid
  pid=$(sed -n 3p "$dir/run/started" 2>/dev/null || true)
  for p in $pid $mutter_pid; do
    kill "$p" 2>/dev/null || true
    for _ in $(seq 50); do
      kill -0 "$p" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$p" 2>/dev/null || true
  done
  rm -rf "$dir"
}
trap cleanup EXIT

"${run_as[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$dir/run" XDG_RUNTIME_DIR="$dir/run" \
  XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME \
  dbus-run-session --config-file="$dir/bus.conf" -- \
  mutter --headless --wayland --virtual-monitor 1512x982 -- sh "$dir/session.sh" \
  </dev/null >"$dir/mutter.log" 2>&1 &
mutter_pid=$!
for _ in $(seq 300); do
  [ -s "$dir/run/started" ] && break
  kill -0 "$mutter_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$dir/run/started" ]; then
  echo "with-mutter.sh: mutter did not start XWayland:" >&2
  cat "$dir/mutter.log" >&2 || true
  exit 1
fi
display=$(sed -n 1p "$dir/run/started")
bus=$(sed -n 2p "$dir/run/started")
wayland=$(ls "$dir"/run/ | grep -E '^wayland-[0-9]+$' | head -1)
echo "with-mutter.sh: mutter on $dir/run/$wayland, XWayland on $display"
# No key repeat: on a loaded machine a key the tests type through XTest may
# be held long enough to repeat.
DISPLAY=$display xset r off 2>/dev/null || true

status=0
env WAYLAND_DISPLAY="$dir/run/$wayland" XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME DISPLAY="$display" \
  TALLYO_TEST_WAYLAND=1 TALLYO_TEST_COMPOSITOR=mutter TALLYO_TEST_OUTPUT=1512x982 \
  TALLYO_TEST_MUTTER_BUS="$bus" "$@" || status=$?
if [ "$status" -ne 0 ]; then
  echo "with-mutter.sh: mutter's log:" >&2
  tail -20 "$dir/mutter.log" >&2 || true
fi
exit $status
