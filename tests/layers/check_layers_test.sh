#!/usr/bin/env bash
# The layer check on small trees: a tree that keeps the order passes; an
# include of a folder above fails and names the arrow; so do two folders
# that include each other, and an include of a folder the check does not
# know.
set -uo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check_layers.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0

expect() {  # expect pass|fail ARROW
  local want="$1" arrow="${2:-}" out status
  out=$("$check" "$tree" 2>&1)
  status=$?
  if [ "$want" = pass ] && [ $status -ne 0 ]; then
    echo "FAIL: expected a pass, got: $out"; failures=$((failures + 1))
  elif [ "$want" = fail ] && { [ $status -eq 0 ] || ! grep -qF -- "$arrow" <<<"$out"; }; then
    echo "FAIL: expected a failure naming '$arrow', got ($status): $out"; failures=$((failures + 1))
  fi
}

mkdir -p "$tree"/{base,terminal,display,commands,tests}
printf '#include "base/types.h"\n' > "$tree/terminal/console.cpp"
printf '#include "terminal/console.h"\n#include "base/types.h"\n' > "$tree/display/scroll.cpp"
printf '#include "commands/loop.h"\n' > "$tree/tests/anything_test.cpp"
expect pass

printf '#include "display/scroll.h"\n' > "$tree/terminal/output.cpp"
expect fail "terminal/output.cpp:1: terminal -> display"
rm "$tree/terminal/output.cpp"

printf '#include "commands/loop.h"\n' > "$tree/display/jump.h"
printf '#include "display/jump.h"\n' > "$tree/commands/loop.cpp"
expect fail "display/jump.h:1: display -> commands"
rm "$tree/display/jump.h"

printf '  #  include "vendor/x.h"\n' > "$tree/base/odd.cpp"
expect fail "base/odd.cpp:1: base -> vendor"

if [ $failures -ne 0 ]; then
  echo "check_layers_test: $failures failed"
  exit 1
fi
echo "check_layers_test: 4 passed, 0 failed"
