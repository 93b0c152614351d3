#!/usr/bin/env python3
"""Compiles each source of a batched build (ZB_UNITY) on its own, with -fsyntax-only and the flags of
its batch, in parallel on every core this process may use. A source that compiles only inside its
batch (it uses a helper or an include that an earlier file of the batch brings, or a header it
includes misses an include that such a file made first) fails here, as it fails the file-by-file
build.

Usage: scripts/compile-alone.py [BUILD_DIR] [SOURCE_SUBSTRING...]
  BUILD_DIR defaults to build/test; with substrings, only the sources whose path contains one."""
import json
import os
import re
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor


def alone_commands(build_dir):
    """(source, directory, arguments) for each source that a batch file of the build includes after
    another."""
    with open(os.path.join(build_dir, "compile_commands.json")) as f:
        entries = json.load(f)
    out = []
    for e in entries:
        batch = e["file"]
        if not re.search(r"_unity/unity_\d+\.cpp$", batch):
            continue
        args = e["arguments"] if "arguments" in e else shlex.split(e["command"])
        kept = []
        skip = False
        for a in args:
            if skip:
                skip = False
            elif a == "-o":
                skip = True
            elif a == "-c":
                kept.append("-fsyntax-only")
            elif a != batch:
                kept.append(a)
        with open(batch) as f:
            text = f.read()
        # The first source of a batch has nothing before it: the batched build compiles it as it stands.
        for rel in re.findall(r'^#include "(.+)"$', text, re.M)[1:]:
            src = os.path.normpath(os.path.join(os.path.dirname(batch), rel))
            out.append((src, e["directory"], kept + [src]))
    return out


def main():
    build_dir = sys.argv[1] if len(sys.argv) > 1 else "build/test"
    only = sys.argv[2:]
    commands = alone_commands(build_dir)
    if not commands:
        print(f"compile-alone: no batched sources in {build_dir} (is it a ZB_UNITY build?)", file=sys.stderr)
        return 1
    if only:
        commands = [c for c in commands if any(s in c[0] for s in only)]
    jobs = len(os.sched_getaffinity(0))

    def run(c):
        src, directory, args = c
        p = subprocess.run(args, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return src, p.returncode, p.stdout

    failed = []
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for src, rc, output in pool.map(run, commands):
            if rc != 0:
                failed.append(src)
                sys.stdout.write(output)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if failed:
        print(f"compile-alone: {len(failed)} of {len(commands)} sources compile only inside their batch:")
        for src in failed:
            print("  " + os.path.relpath(src, root))
        return 1
    print(f"compile-alone: {len(commands)} batched sources compile on their own")
    return 0


if __name__ == "__main__":
    sys.exit(main())
