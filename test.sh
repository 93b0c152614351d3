#!/usr/bin/env bash
# Builds the sanitizer test build and runs every test (arguments go to ctest, e.g. -R NAME).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZB_SANITIZE=ON -DZB_TESTS=ON -DZB_BENCH=ON -DZB_WERROR=ON > /dev/null
cmake --build build/test
# Each batched source compiled on its own (syntax only): a source that builds only inside its batch fails here.
python3 scripts/compile-alone.py build/test
# The memory check's programs, built without the sanitizers (tests/memcheck).
cmake --build build/test --target zb_memcheck_build
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# A first run starts the long tests first from the known costs; later runs use the costs ctest measured.
costs=build/test/Testing/Temporary/CTestCostData.txt
if [ ! -f "$costs" ]; then
  mkdir -p "$(dirname "$costs")"
  cp tests/ctest-costs.txt "$costs"
fi
# Twice as many tests as cores: many of them wait on a display, a device or the clock.
cd build/test
ctest --output-on-failure -j"$(( $(nproc) * 2 ))" "$@"
