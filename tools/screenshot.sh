#!/usr/bin/env bash
# Builds the program and saves a picture of its windows after the start,
# made with Qt's offscreen platform (no desktop needed). Settings and logs
# of this run go to a temporary folder, not to the user's own.
# Usage: tools/screenshot.sh [output.png]   (default: build/screenshot.png)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/screenshot.png}"
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
mkdir -p "$(dirname "$out")"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF >/dev/null
cmake --build build/release -j3 --target quarvelintor >/dev/null
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
XDG_CONFIG_HOME="$scratch/config" XDG_STATE_HOME="$scratch/state" XDG_RUNTIME_DIR="$scratch" \
  QT_QPA_PLATFORM=offscreen build/release/src/app/quarvelintor --screenshot "$out" 2>/dev/null
echo "$out"
