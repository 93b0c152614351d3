#!/usr/bin/env bash
# Builds the optimised program and starts it; arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZB_TESTS=OFF -DZB_BENCH=OFF > /dev/null
cmake --build build/release --target MorvelEditor
exec build/release/MorvelEditor "$@"
