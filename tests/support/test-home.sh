# Shared by the scripts that run a command in a throw-away home; sourced.
# A service activated on the private bus (the document portal, asked for by
# GTK's input-method module) may leave a FUSE mount in the home's runtime
# folder that outlives the bus for a moment: unmount it before removing.
remove_test_home() {
  local dir=$1 mnt
  [ -n "$dir" ] && [ -d "$dir" ] || return 0
  for _ in 1 2 3 4 5; do
    while read -r mnt; do
      fusermount3 -uz "$mnt" 2>/dev/null || fusermount -uz "$mnt" 2>/dev/null || umount -l "$mnt" 2>/dev/null || true
    done < <(awk -v d="$dir/" 'index($2, d) == 1 { print $2 }' /proc/self/mounts)
    rm -rf "$dir" 2>/dev/null && return 0
    sleep 0.2
  done
  echo "$(basename "$0"): could not remove $dir" >&2
  return 0
}
