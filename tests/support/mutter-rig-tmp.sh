#!/usr/bin/env bash
# The mutter rig runs a command kept under /tmp (a checkout or build folder
# there), which its private /tmp must not hide: the command, its working
# folder and a file it names in its environment are still there inside.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
probe=$(mktemp -d /tmp/tallyo-rig.XXXXXX)
trap 'rm -rf "$probe"' EXIT
mkdir "$probe/work"
echo seen >"$probe/work/data"
cat >"$probe/probe.sh" <<'PROBE'
#!/bin/sh
[ "$(cat data)" = seen ] && [ "$(cat "$PROBE_DATA")" = seen ] && [ -n "$DISPLAY" ] && echo "probe: ran"
PROBE
chmod 755 "$probe/probe.sh"
cd "$probe/work"
PROBE_DATA=$probe/work/data bash "$here/with-mutter.sh" "$probe/probe.sh"
