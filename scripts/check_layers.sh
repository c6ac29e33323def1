#!/usr/bin/env bash
# Checks that every folder of jorp includes only itself and the folders
# below it. Prints each include that points up (or at an unknown folder)
# as "file:line: folder -> folder" and fails when there is one.
# Usage: scripts/check_layers.sh [TREE]   (default: this repository)
set -euo pipefail
tree="${1:-$(cd "$(dirname "$0")/.." && pwd)}"

# From the bottom up; tests, bench and tools may include anything.
layers=(platform base settings text terminal input display search navigation options commands app)

rank_of() {
  local i
  for i in "${!layers[@]}"; do
    [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
  done
  echo -1
}

bad=0
for folder in "${layers[@]}"; do
  [ -d "$tree/$folder" ] || continue
  own=$(rank_of "$folder")
  while IFS= read -r hit; do
    [ -n "$hit" ] || continue
    read -r where target < <(sed -E 's/^([^:]+:[0-9]+):.*include[[:space:]]*"([a-z_]+)\/.*/\1 \2/' <<<"$hit")
    rank=$(rank_of "$target")
    if [ "$rank" -lt 0 ] || [ "$rank" -gt "$own" ]; then
      echo "$where: $folder -> $target"
      bad=1
    fi
  done < <(cd "$tree" && grep -n -H -E '^[[:space:]]*#[[:space:]]*include "[a-z_]+/' "$folder"/*.cpp "$folder"/*.h 2>/dev/null || true)
done
if [ "$bad" -ne 0 ]; then
  echo "Layer check failed: a folder includes a folder above it (order: ${layers[*]})." >&2
  exit 1
fi
echo "Layer check passed: ${layers[*]}."
