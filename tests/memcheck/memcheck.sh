#!/usr/bin/env bash
# Runs a program of the memory check's build under valgrind's memcheck, with a save area of its own.
# Fails on any error valgrind reports (uninitialised reads, bad reads and writes, bad frees) and on
# memory definitely lost at exit. Usage: memcheck.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
program=$1
shift
if ! command -v valgrind > /dev/null; then
  echo "valgrind is missing: scripts/deps.sh installs it"
  exit 1
fi
if [ ! -x "$program" ]; then
  echo "$program is not built: ./test.sh builds it (cmake --build BUILD --target zb_memcheck_build)"
  exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/zb_memcheck.XXXXXX")
trap 'rm -rf "$work"' EXIT
XDG_DATA_HOME="$work" valgrind --error-exitcode=1 --track-origins=yes --num-callers=30 \
  --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite \
  "$program" "$@"
