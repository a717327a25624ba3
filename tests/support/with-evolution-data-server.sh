#!/usr/bin/env bash
# Runs a command against a private calendar store: a new D-Bus session bus with
# Evolution Data Server's source registry and calendar factory, whose sources
# and calendars live in a throw-away home. The user's own calendars are never
# touched. The services are stopped when the command ends; its status is
# returned.
#
#   with-evolution-data-server.sh COMMAND [ARGUMENTS...]
#
# The command sees TALLYO_TEST_EDS=1 and, in TALLYO_EDS_PIDS, the services'
# process ids (the calendar backends run inside the factory's process).
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGUMENTS...]" >&2
  exit 2
fi

registry_bin=/usr/libexec/evolution-source-registry
factory_bin=/usr/libexec/evolution-calendar-factory

if [ "${TALLYO_INSIDE_PRIVATE_BUS:-}" != 1 ]; then
  # The private home is made before the bus, so that anything the bus starts
  # on demand inherits it too.
  home=$(mktemp -d "${TMPDIR:-/tmp}/tallyo-eds.XXXXXX")
  source "$(dirname "$0")/test-home.sh"
  trap 'remove_test_home "$home"' EXIT
  export HOME="$home"
  export XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
  export XDG_RUNTIME_DIR="$home/run"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
  export GSETTINGS_BACKEND=memory
  # No display: nothing may try to show a prompt.
  unset DISPLAY WAYLAND_DISPLAY
  export TALLYO_INSIDE_PRIVATE_BUS=1 TALLYO_EDS_HOME="$home"
  status=0
  dbus-run-session -- bash "$0" "$@" || status=$?
  exit "$status"
fi
unset TALLYO_INSIDE_PRIVATE_BUS
home="$TALLYO_EDS_HOME"

source "$(dirname "${BASH_SOURCE[0]}")/private-bus.sh"

# Starts a service and waits until it owns its bus name.
start() {
  local name=$1 log=$2
  shift 2
  "$@" >"$home/$log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  for _ in $(seq 200); do
    if has_name "$name"; then
      return 0
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      break
    fi
    sleep 0.05
  done
  echo "with-evolution-data-server: $1 did not take $name:" >&2
  cat "$home/$log" >&2
  exit 1
}

start org.gnome.evolution.dataserver.Sources5 registry.log "$registry_bin" --disable-migration
start org.gnome.evolution.dataserver.Calendar8 factory.log "$factory_bin" --keep-running --backend-per-process=0

export TALLYO_TEST_EDS=1 TALLYO_EDS_PIDS="${pids[*]}"
status=0
"$@" || status=$?
exit "$status"
