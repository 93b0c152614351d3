#!/usr/bin/env bash
# Regenerates the pictures of the front end in docs/screens/ with the game's own renderer.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZB_SANITIZE=ON -DZB_TESTS=ON -DZB_BENCH=ON > /dev/null
cmake --build build/test --target game_shots
ASAN_OPTIONS=detect_leaks=0 build/test/game_shots docs/screens
