#!/usr/bin/env bash
# What the program can never call. Builds the game program alone (no tests) at -O0 with one section
# per function in a build folder of its own, links it again with --gc-sections, and prints
#   - every function of runner/ and platform/ the link drops (demangled, with its source file),
#   - every object file of our static libraries the link never pulls in,
#   - every external function defined in more than one source file of runner/ and platform/
#     (the linker takes one of them without a word),
# less what scripts/unreached-kept.txt keeps. Exits 1 when it prints any, 0 otherwise.
# Usage: scripts/unreached.sh [BUILD_DIR [SOURCE_DIR PROGRAM]]
#   (default build/unreached, this checkout and MorvelEditor; tests/scripts runs it on a small project)
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$src/build/unreached}"
if [ $# -ge 3 ]; then src="$(cd "$2" && pwd)"; fi
program="${3:-MorvelEditor}"
mkdir -p "$build"
build="$(cd "$build" && pwd)"

# lld prints the dropped sections and the loaded archive members in the form parsed below.
if ! command -v ld.lld > /dev/null; then
  echo "unreached.sh: needs lld (ld.lld); scripts/deps.sh installs it" >&2
  exit 2
fi

flags="-O0 -g0 -ffunction-sections -fdata-sections"
# Thin archives: a member is named by its object's path, so two sources of one library with the same file
# name (World/Function_Room.cpp, Resource/Function_Room.cpp) stay two members the link output tells apart.
archive_create="<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>"
archive_append="<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>"
cmake --no-warn-unused-cli -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DZB_TESTS=OFF -DZB_BENCH=OFF \
  -DZB_SANITIZE=OFF -DZB_UNITY=OFF -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_C_ARCHIVE_CREATE="$archive_create" -DCMAKE_CXX_ARCHIVE_CREATE="$archive_create" \
  -DCMAKE_C_ARCHIVE_APPEND="$archive_append" -DCMAKE_CXX_ARCHIVE_APPEND="$archive_append" \
  -DCMAKE_EXE_LINKER_FLAGS="-fuse-ld=lld -Wl,--gc-sections" > /dev/null
ninja -C "$build" -j4 "$program" > "$build/unreached-build.log" \
  || { tail -n 30 "$build/unreached-build.log"; exit 2; }

# Link once more, asking the linker what it drops and what it loads.
link="$(ninja -C "$build" -t commands "$program" | tail -n 1)"
link="${link/ -o $program / -Wl,--print-gc-sections -Wl,--trace -o $program }"
echo "$link" > "$build/unreached-link.cmd"
(cd "$build" && bash -c "$link") > "$build/unreached-link.log" 2>&1

exec python3 - "$src" "$build" <<'EOF'
import json, os, re, subprocess, sys
from collections import defaultdict

src, build = sys.argv[1], sys.argv[2]
ours = ("runner/", "platform/")

# Object file (absolute) -> source file (relative to the source root).
source_of = {}
for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
    out = entry.get("output") or re.search(r" -o (\S+)", entry["command"]).group(1)
    obj = os.path.normpath(os.path.join(entry["directory"], out))
    source_of[obj] = os.path.relpath(entry["file"], src)

def member_object(archive, member):
    """The object in the build tree that archive(member) was made from: a thin archive's member is the
    object's path from the archive's folder. None for an archive outside the build tree."""
    obj = os.path.normpath(os.path.join(os.path.dirname(archive), member))
    if obj in source_of:
        return obj
    if archive.startswith(build + "/"):
        sys.exit(f"unreached.sh: {archive}({member}) is no object of {build} (not a thin archive?)")
    return None

log = open(os.path.join(build, "unreached-link.log")).read().splitlines()
dropped = []                                          # (object, section)
loaded = set()                                        # objects of the archive members loaded
for line in log:
    m = re.match(r"removing unused section (.+?)(?:\((.+?)\))?:\((\.text\..+)\)$", line)
    if m:
        path, member, section = m.groups()
        path = os.path.normpath(os.path.join(build, path))
        obj = member_object(path, member) if member else path
        if obj:
            dropped.append((obj, section[len(".text."):]))
        continue
    m = re.match(r"([^ ]+\.a)\(([^()]+)\)$", line)
    if m:
        loaded.add(member_object(os.path.normpath(os.path.join(build, m.group(1))), m.group(2)))

# Our static libraries on the link line, and the members the link did not load.
command = open(os.path.join(build, "unreached-link.cmd")).read()
archives = sorted({os.path.normpath(os.path.join(build, a)) for a in re.findall(r"(\S+\.a)\b", command)})
archives = [a for a in archives if a.startswith(build + "/") and os.path.basename(a).startswith("lib")]
unloaded = []
for a in archives:
    for member in subprocess.run(["ar", "t", a], capture_output=True, text=True, check=True).stdout.split():
        obj = member_object(a, member)
        if obj not in loaded and obj and source_of[obj].startswith(ours):
            unloaded.append(source_of[obj])

# Global (T) and file-local (t) functions of our objects, and who defines each global one.
ours_objs = [o for o, s in source_of.items() if s.startswith(ours) and os.path.exists(o)]
kind = {}
defined_in = defaultdict(set)
out = subprocess.run(["nm", "--defined-only", "-A", *ours_objs], capture_output=True, text=True, check=True).stdout
for line in out.splitlines():
    parts = line.split()                              # "object:address kind name"
    where = parts[0].rpartition(":")[0]
    if len(parts) == 3 and parts[1] in "Tt":
        kind[(where, parts[2])] = parts[1]
        if parts[1] == "T":
            defined_in[parts[2]].add(source_of[where])

def demangle(names, *opts):
    out = subprocess.run(["c++filt", *opts], input="\n".join(names), capture_output=True, text=True).stdout
    return dict(zip(names, out.splitlines()))

def outside_templates(name):
    depth, out = 0, []
    for c in name:
        depth += c == "<"
        if depth == 0:
            out.append(c)
        depth -= c == ">" and depth > 0
    return "".join(out)

# Functions our objects define (T, t) and inline or template copies (weak) of our own headers; copies of
# the standard library's templates and the compiler's helpers (__name) that only dropped code used are left out.
candidates = {(source_of[o], s) for o, s in dropped if source_of.get(o, "").startswith(ours)}
twice = sorted((n, sorted(f)) for n, f in defined_in.items() if len(f) > 1)
names = sorted({s for _, s in candidates} | {n for n, _ in twice})
full, bare = demangle(names), demangle(names, "-p")
library = re.compile(r"(^|[ *&(])(std|__gnu_cxx|__cxxabiv1)::|^__")
funcs = sorted((f, s) for f, s in candidates if not library.search(outside_templates(bare[s])))

# The kept list: "PATTERN # reason" a line; '*' in a pattern matches any text.
kept = []
kept_file = os.path.join(src, "scripts", "unreached-kept.txt")
for n, line in enumerate(open(kept_file) if os.path.exists(kept_file) else [], 1):
    if not line.strip() or line.startswith("#"):
        continue
    pattern, _, reason = line.partition(" # ")
    if not reason.strip():
        sys.exit(f"{kept_file}:{n}: no reason given (write 'NAME # why the program needs no call')")
    kept.append([pattern.strip(), re.compile(".*".join(map(re.escape, pattern.strip().split("*")))), 0])

def is_kept(*texts):
    for k in kept:
        if any(k[1].fullmatch(t) for t in texts):
            k[2] += 1
            return True
    return False

report = []
for file, s in funcs:
    if not is_kept(full[s], bare[s]):
        report.append(f"never called: {full[s]}  [{file}]")
for file in sorted(unloaded):
    if not is_kept(file):
        report.append(f"never linked: {file}")
for s, files in twice:
    if not is_kept(full[s], bare[s]):
        report.append(f"defined twice: {full[s]}  [{', '.join(files)}]")
report += [f"kept but reached (remove from the kept list): {k[0]}" for k in kept if k[2] == 0]

print("\n".join(report))
print(f"{len(report)} listed ({len(funcs)} dropped functions, {len(unloaded)} unlinked members, "
      f"{len(twice)} twice-defined functions before the kept list)", file=sys.stderr)
sys.exit(1 if report else 0)
EOF
