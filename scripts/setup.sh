#!/usr/bin/env bash
# Installs what building and testing jorp needs, when it is missing.
set -euo pipefail
packages=(cmake make g++ pkg-config libpcre2-dev libvterm-dev libgtest-dev gzip unicode-data clang-format groff-base strace universal-ctags global)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
