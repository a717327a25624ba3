#!/usr/bin/env bash
# Runs a command with a real input method: ibus on a new D-Bus session bus,
# in a throw-away home, with its simple engine (compose sequences, shown as
# a composition until they end) for the display the command uses. Run it
# inside tests/support/xvfb.sh; the user's own ibus is never touched.
#
#   with-ibus.sh COMMAND [ARGUMENTS...]
#
# The command sees TALLYO_TEST_IBUS=1, QT_IM_MODULE=ibus and IBUS_ADDRESS.
set -euo pipefail

if [ $# -eq 0 ] || [ -z "${DISPLAY:-}" ]; then
  echo "usage: DISPLAY=... $0 COMMAND [ARGUMENTS...]" >&2
  exit 2
fi

if [ "${TALLYO_INSIDE_PRIVATE_BUS:-}" != 1 ]; then
  home=$(mktemp -d "${TMPDIR:-/tmp}/tallyo-ibus.XXXXXX")
  source "$(dirname "$0")/test-home.sh"
  trap 'remove_test_home "$home"' EXIT
  export HOME="$home"
  export XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
  TALLYO_INSIDE_PRIVATE_BUS=1 dbus-run-session -- bash "$0" "$@"
  exit $?
fi

source "$(dirname "$0")/private-bus.sh"

# No panel and the in-memory settings: nothing but the daemon and its engine.
ibus-daemon --panel=disable --config=/usr/libexec/ibus-memconf </dev/null >"$HOME/ibus.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  ibus engine >/dev/null 2>&1 && break
  sleep 0.1
done
if ! ibus engine xkb:us::eng; then
  echo "with-ibus.sh: ibus did not start:" >&2
  cat "$HOME/ibus.log" >&2
  exit 1
fi
IBUS_ADDRESS=$(ibus address)
export IBUS_ADDRESS QT_IM_MODULE=ibus TALLYO_TEST_IBUS=1
"$@"
