#!/usr/bin/env bash
# Runs a command against a private Secret Service: a new D-Bus session bus with
# gnome-keyring's secrets component, whose login keyring lives in a throw-away
# home and is unlocked with an empty password. The user's own keyring is never
# touched. The daemon is stopped when the command ends; its status is returned.
#
#   with-secret-service.sh [--fresh] COMMAND [ARGUMENTS...]
#
# With --fresh there is no login keyring yet, as on a new account: the first
# item stored makes gnome-keyring ask for the new keyring's password on the
# display (DISPLAY must name one, an Xvfb of tests/support/xvfb.sh); the
# command sees TALLYO_TEST_FRESH_KEYRING=1.
#
# The command sees TALLYO_TEST_SECRET_SERVICE=1 and, in
# TALLYO_SECRET_SERVICE_PID, the daemon's process id.
set -euo pipefail

fresh=0
if [ "${1:-}" = --fresh ]; then
  fresh=1
  shift
fi
if [ $# -eq 0 ]; then
  echo "usage: $0 [--fresh] COMMAND [ARGUMENTS...]" >&2
  exit 2
fi
if [ "$fresh" = 1 ] && [ -z "${DISPLAY:-}" ]; then
  echo "with-secret-service: --fresh needs a display for the keyring's prompt" >&2
  exit 2
fi

if [ "${TALLYO_INSIDE_PRIVATE_BUS:-}" != 1 ]; then
  export TALLYO_INSIDE_PRIVATE_BUS=1
  if [ "$fresh" = 1 ]; then
    exec dbus-run-session -- bash "$0" --fresh "$@"
  fi
  exec dbus-run-session -- bash "$0" "$@"
fi
unset TALLYO_INSIDE_PRIVATE_BUS

home=$(mktemp -d "${TMPDIR:-/tmp}/tallyo-keyring.XXXXXX")
keyring=
cleanup() {
  if [ -n "$keyring" ]; then
    kill -CONT "$keyring" 2>/dev/null || true
    kill "$keyring" 2>/dev/null || true
    wait "$keyring" 2>/dev/null || true
  fi
  rm -rf "$home"
}
trap cleanup EXIT

export HOME="$home"
export XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
export XDG_RUNTIME_DIR="$home/run"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY
if [ "$fresh" = 1 ]; then
  # The prompt (gcr-prompter, started by the bus) needs no accessibility bus.
  export NO_AT_BRIDGE=1 TALLYO_TEST_FRESH_KEYRING=1
  # The bus starts it: in the throw-away home too, on the test's display.
  dbus-update-activation-environment HOME XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR \
    DISPLAY NO_AT_BRIDGE
  gnome-keyring-daemon --foreground --components=secrets >"$home/keyring.log" 2>&1 &
  keyring=$!
else
  # No display: nothing may try to show an unlock prompt.
  unset DISPLAY
  # An empty line is the login keyring's password; the keyring is created on
  # first start and left unlocked.
  echo "" | gnome-keyring-daemon --foreground --unlock --components=secrets >"$home/keyring.log" 2>&1 &
  keyring=$!
fi

for _ in $(seq 100); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; then
    break
  fi
  if ! kill -0 "$keyring" 2>/dev/null; then
    break
  fi
  sleep 0.1
done
if ! dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; then
  echo "with-secret-service: gnome-keyring did not start:" >&2
  cat "$home/keyring.log" >&2
  exit 1
fi

export TALLYO_TEST_SECRET_SERVICE=1 TALLYO_SECRET_SERVICE_PID="$keyring"
status=0
"$@" || status=$?
exit "$status"
