#!/usr/bin/env bash
# Times a CI run as CI makes it: a fresh clone in a temporary folder, `.ci/run` there on two cores
# (taskset -c 0,1) with an empty ccache. Prints the build time, the test time and the total.
# Usage: scripts/ci-time.sh [REF]   (REF defaults to HEAD of this checkout)
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
ref="${1:-HEAD}"
commit="$(git -C "$src" rev-parse --verify "$ref^{commit}")"

work="$(mktemp -d "${TMPDIR:-/tmp}/zb-ci-time.XXXXXX")"
keep="${ZB_CI_TIME_KEEP:-0}"
cleanup() { if [ "$keep" != 1 ]; then rm -rf "$work"; fi; }
trap cleanup EXIT

git clone -q --no-local "$src" "$work/repo"
git -C "$work/repo" checkout -q --detach "$commit"
mkdir -p "$work/ccache"
export CCACHE_DIR="$work/ccache"

log="$work/run.log"
start=$(date +%s.%N)
tests_start=""
set +e
(cd "$work/repo" && exec taskset -c 0,1 .ci/run) 2>&1 | while IFS= read -r line; do
  # ctest prints this line before the first test: the build is over.
  if [[ -z "$tests_start" && "$line" == "Test project "* ]]; then
    tests_start=$(date +%s.%N)
    echo "$tests_start" > "$work/tests_start"
  fi
  printf '%s\n' "$line" >> "$log"
done
rc=${PIPESTATUS[0]}
set -e
end=$(date +%s.%N)

tail -n 15 "$log"
if [ -f "$work/tests_start" ]; then tests_start=$(cat "$work/tests_start"); else tests_start=$end; fi
awk -v s="$start" -v t="$tests_start" -v e="$end" -v c="$commit" -v rc="$rc" 'BEGIN {
  printf "commit %s, exit %d\nbuild %.0f s\ntests %.0f s\ntotal %.0f s (%.1f min)\n", c, rc, t - s, e - t, e - s, (e - s) / 60 }'
if [ "$keep" = 1 ]; then echo "kept in $work"; fi
exit "$rc"
