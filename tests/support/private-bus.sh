# Shared by the scripts that run a command against services on a private
# session bus; sourced, not run. The services' process ids go into `pids`,
# and they are stopped (resumed first, should a test have paused one) when
# the script exits.

pids=()
stop_services() {
  for pid in "${pids[@]}"; do
    kill -CONT "$pid" 2>/dev/null || true
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
}
trap stop_services EXIT

# Whether a bus name has an owner (asking never starts its service).
has_name() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}
