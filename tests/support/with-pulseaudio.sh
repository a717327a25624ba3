#!/usr/bin/env bash
# Runs a command against a private PulseAudio server with one null output (so
# only the output's monitor is a source), in a throw-away runtime folder. The
# command sees TALLYO_TEST_PULSE=1 and PULSE_SERVER; the server is stopped
# when the command ends, and the command's status is returned.
#
#   with-pulseaudio.sh COMMAND [ARGUMENTS...]
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGUMENTS...]" >&2
  exit 2
fi

home=$(mktemp -d "${TMPDIR:-/tmp}/tallyo-pulse.XXXXXX")
server=
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$home"
}
trap cleanup EXIT

export HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_CONFIG_HOME="$home/config"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
socket="$XDG_RUNTIME_DIR/pulse-native"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=true --use-pid-file=false \
  --load="module-native-protocol-unix socket=$socket auth-anonymous=1" \
  --load="module-null-sink sink_name=tallyo_null" >"$home/pulse.log" 2>&1 &
server=$!
export PULSE_SERVER="unix:$socket"
for _ in $(seq 100); do
  if pactl info >/dev/null 2>&1; then break; fi
  sleep 0.1
done
if ! pactl info >/dev/null 2>&1; then
  echo "with-pulseaudio.sh: the server did not start" >&2
  cat "$home/pulse.log" >&2
  exit 1
fi
export TALLYO_TEST_PULSE=1
"$@"
