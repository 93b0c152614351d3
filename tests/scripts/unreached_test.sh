#!/usr/bin/env bash
# scripts/unreached.sh on a small program whose library has two sources of one file name in two folders,
# as runner/function has World/Function_Room.cpp and Resource/Function_Room.cpp: each source's dropped
# function is listed with its own file, and an unloaded one of the two is listed as never linked.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
if ! command -v ld.lld > /dev/null; then
  echo "SKIPPED: lld is missing (scripts/deps.sh installs it)"
  exit 0
fi
work="$(mktemp -d "${TMPDIR:-/tmp}/zb-unreached-test.XXXXXX")"
trap 'if [ "${ZB_KEEP:-0}" != 1 ]; then rm -rf "$work"; fi' EXIT

proj="$work/src"
mkdir -p "$proj/runner/lib/World" "$proj/runner/lib/Resource"
cat > "$proj/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(unreached_case CXX)
add_library(zb_lib STATIC runner/lib/World/Room.cpp runner/lib/Resource/Room.cpp
                          runner/lib/World/Sprite.cpp runner/lib/Resource/Sprite.cpp)
add_executable(Prog runner/main.cpp)
target_link_libraries(Prog PRIVATE zb_lib)
CMAKE
printf 'int World_Room() { return 1; }\nint World_RoomUnused() { return 2; }\n' > "$proj/runner/lib/World/Room.cpp"
printf 'int Resource_Room() { return 3; }\nint Resource_RoomUnused() { return 4; }\n' > "$proj/runner/lib/Resource/Room.cpp"
printf 'int World_Sprite() { return 5; }\n' > "$proj/runner/lib/World/Sprite.cpp"
printf 'int Resource_Sprite() { return 6; }\n' > "$proj/runner/lib/Resource/Sprite.cpp"
printf 'int World_Room();\nint Resource_Room();\nint World_Sprite();\n' > "$proj/runner/main.cpp"
printf 'int main() { return World_Room() + Resource_Room() + World_Sprite(); }\n' >> "$proj/runner/main.cpp"

set +e
out="$(bash "$root/scripts/unreached.sh" "$work/build" "$proj" Prog 2> "$work/err")"
rc=$?
set -e
expected="never called: Resource_RoomUnused()  [runner/lib/Resource/Room.cpp]
never called: World_RoomUnused()  [runner/lib/World/Room.cpp]
never linked: runner/lib/Resource/Sprite.cpp"
if [ "$rc" != 1 ] || [ "$out" != "$expected" ]; then
  echo "unreached.sh exited $rc and printed:"
  echo "$out"
  cat "$work/err"
  echo "expected exit 1 and:"
  echo "$expected"
  exit 1
fi
echo "unreached.sh lists each of the two same-named sources by its own path"
