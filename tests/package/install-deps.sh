#!/usr/bin/env bash
# What `make build` and `make install` install is what building and running
# tallyo need, the package's run-time dependencies among them, and none of the
# tests' compositors and tools, which `make test` alone installs.
#   install-deps.sh SOURCE_DIR
set -euo pipefail
source=$1
cd "$source"
fail=0
build=$(bash scripts/install-deps --list)
test=$(bash scripts/install-deps --test --list)
has() { grep -qxF "$2" <<<"$1"; }

for target in build install run; do
  calls=$(make -n "$target" 2>/dev/null | grep install-deps || true)
  [ -n "$calls" ] || { echo "make $target installs nothing"; fail=1; }
  if grep -q -- --test <<<"$calls"; then echo "make $target installs the tests' tools: $calls"; fail=1; fi
done
tests=$(make -n test 2>/dev/null)
grep -q "install-deps --test" <<<"$tests" || { echo "make test does not install the tests' tools"; fail=1; }

for tool in sway weston mutter xvfb lintian clang xdotool foot; do
  if has "$build" "$tool"; then echo "$tool is in the build list"; fail=1; fi
  has "$test" "$tool" || { echo "$tool is not in the test list"; fail=1; }
done

# The programs, services and data the program calls at run time (the Debian
# package's own dependencies; the libraries come with their development
# files), which an installed build needs too.
while read -r depend; do
  name=${depend%% *}
  case $name in lib*) continue ;; esac
  has "$build" "$name" || { echo "the package depends on $name, which the build list lacks"; fail=1; }
done < <(sed -n '/^set(TALLYO_RUNTIME_DEPENDS/,/)/p' cmake/Package.cmake | grep -o '"[^"]*"' | tr -d '"')

[ $fail = 0 ] && echo "install-deps: build and test lists apart"
exit $fail
