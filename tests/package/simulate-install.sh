#!/usr/bin/env bash
# What installing a package adds to a plain Debian 12 GNOME desktop, told
# without touching this machine: apt simulates, against a dpkg status file of
# what the installer puts on such a desktop (the required, important and
# standard packages with task-desktop and task-gnome-desktop, Recommends and
# all), the install of the package, as `apt install ./PACKAGE.deb` would do it.
#
#   simulate-install.sh PACKAGE.deb WORKDIR [ALREADY-INSTALLED...]
#   simulate-install.sh --names LIST WORKDIR
#
# ALREADY-INSTALLED names packages to count as on the desktop already (a test
# build's sanitizer runtimes, which a release build does not need). With
# --names the install is of the packages LIST names, one a line, as
# scripts/install-deps installs them (without Recommends).
# Prints "added N packages M kB" and then the names of the packages added.
# Exits 3 when the package index holds no task-gnome-desktop and cannot be
# brought up to date (no mirror).
set -euo pipefail
names=""
if [ "$1" = --names ]; then
  names=$(realpath "$2")
  shift
  deb=""
else
  deb=$(realpath "$1")
fi
# Every path below is the work folder's: a relative one would be apt's own
# (its Dir::State::status is taken from its state folder), the machine's.
[ -n "${2:-}" ] || { echo "simulate-install: no work folder" >&2; exit 2; }
work=$(realpath -m "$2")
shift 2
mkdir -p "$work"

if ! apt-cache show task-gnome-desktop >/dev/null 2>&1; then
  # A machine whose package index was cleaned (as container images are).
  if [ "$(id -u)" -ne 0 ] || ! apt-get update -qq >"$work/update.log" 2>&1 ||
     ! apt-cache show task-gnome-desktop >/dev/null 2>&1; then
    echo "simulate-install: the package index has no task-gnome-desktop and the mirror cannot be reached" >&2
    exit 3
  fi
fi

avail="$work/available"
apt-cache dumpavail >"$avail"

# What the desktop holds: apt's choice for those tasks, from nothing.
: >"$work/empty.status"
mapfile -t base < <(awk '/^Package: /{p=$2} /^Priority: (required|important|standard)$/{print p}' "$avail" | sort -u)
apt-get -s -q -o Dir::State::status="$work/empty.status" -o APT::Install-Recommends=true \
  install "${base[@]}" task-desktop task-gnome-desktop "$@" >"$work/desktop.plan"
awk '/^Inst /{v=$3; sub(/^\(/, "", v); print $2, v}' "$work/desktop.plan" | sort -u >"$work/desktop.list"
if [ ! -s "$work/desktop.list" ]; then
  echo "simulate-install: apt chose nothing for the desktop" >&2
  cat "$work/desktop.plan" >&2
  exit 1
fi

# Their stanzas as installed ones.
awk 'NR == FNR { want[$1 " " $2] = 1; next }
     /^Package: / { pkg = $2; buf = $0 "\n"; next }
     /^Version: / { ver = $2 }
     /^$/ { if ((pkg " " ver) in want && !((pkg " " ver) in done)) { printf "%sStatus: install ok installed\n\n", buf; done[pkg " " ver] = 1 }
            buf = ""; pkg = ""; ver = ""; next }
     { if (pkg != "") buf = buf $0 "\n" }' "$work/desktop.list" "$avail" >"$work/desktop.status"

# The package's install on it, as apt does it by default; or that of the
# named packages, as install-deps does it.
if [ -n "$deb" ]; then
  apt-get -s -q -o Dir::State::status="$work/desktop.status" install "$deb" >"$work/install.plan"
  name=$(dpkg-deb -f "$deb" Package)
else
  mapfile -t wanted <"$names"
  apt-get -s -q -o Dir::State::status="$work/desktop.status" install --no-install-recommends \
    "${wanted[@]}" >"$work/install.plan"
  name=""
fi
awk '/^Inst /{v=$3; sub(/^\(/, "", v); print $2, v}' "$work/install.plan" | sort -u >"$work/added.list"
if [ -n "$name" ]; then
  grep -v "^$name " "$work/added.list" >"$work/added.others" || true
else
  cp "$work/added.list" "$work/added.others"
fi
kb=$(awk 'NR == FNR { want[$1 " " $2] = 1; next }
          /^Package: / { pkg = $2 } /^Version: / { ver = $2 }
          /^Installed-Size: / { if ((pkg " " ver) in want && !((pkg " " ver) in seen)) { sum += $2; seen[pkg " " ver] = 1 } }
          END { print sum + 0 }' "$work/added.others" "$avail")
echo "desktop $(wc -l <"$work/desktop.list") packages"
echo "added $(wc -l <"$work/added.others") packages $kb kB"
cut -d' ' -f1 "$work/added.others"
