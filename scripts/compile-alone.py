#!/usr/bin/env python3
"""Compiles each source of a batched build (ZB_UNITY) on its own, with -fsyntax-only and the flags of
its batch, in parallel on every core this process may use. A source that compiles only inside its
batch (it uses a helper or an include that an earlier file of the batch brings, or a header it
includes misses an include that such a file made first) fails here, as it fails the file-by-file
build.

Usage: scripts/compile-alone.py [BUILD_DIR] [SOURCE_SUBSTRING...]
  BUILD_DIR defaults to build/test; with substrings, only the sources whose path contains one."""
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
import threading
from concurrent.futures import ThreadPoolExecutor

# Dependency-file options: a source compiled here must not write over its batch's dependency file.
DEP_OPTIONS_WITH_VALUE = {"-MT", "-MF", "-MQ"}
DEP_OPTIONS = {"-MD", "-MMD"}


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
            elif a == "-o" or a in DEP_OPTIONS_WITH_VALUE:
                skip = True
            elif a in DEP_OPTIONS:
                pass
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


def first_include(path):
    """The first #include line's target of a source, or None."""
    with open(path, errors="replace") as f:
        for line in f:
            m = re.match(r'\s*#\s*include\s*([<"][^>"]+[>"])', line)
            if m:
                return m.group(1)
    return None


class GtestHeaders:
    """Test sources whose first include is <gtest/gtest.h> take it precompiled: the header costs most
    of their compile time, and nothing comes before it in the source, so what the source sees is the
    same. One precompiled header per set of flags, made on first use."""

    def __init__(self, folder):
        self.folder = folder
        self.made = {}
        self.lock = threading.Lock()

    def flags_for(self, args, directory):
        """The flags (without the source) that compile it with the header precompiled: the forced
        includes of the flags, then <gtest/gtest.h>, made into one precompiled header forced in their
        place. The flags unchanged when the target forces in a precompiled header of its own."""
        flags = args[:-1]
        forced = [flags[i + 1] for i, a in enumerate(flags) if a == "-include" and i + 1 < len(flags)]
        if any("cmake_pch" in f for f in forced):
            return flags
        rest = []
        skip = False
        for a in flags:
            if skip:
                skip = False
            elif a == "-include":
                skip = True
            else:
                rest.append(a)
        header = self.header_for(rest, forced, directory)
        return rest + ["-include", header] if header else flags

    def header_for(self, flags, forced, directory):
        key = hashlib.sha1("\0".join([directory] + flags + forced).encode()).hexdigest()[:16]
        with self.lock:
            entry = self.made.get(key)
            if entry is None:
                entry = self.made[key] = {"event": threading.Event(), "ok": False}
                owner = True
            else:
                owner = False
        header = os.path.join(self.folder, key, "zb_gtest.h")
        if owner:
            os.makedirs(os.path.dirname(header), exist_ok=True)
            with open(header, "w") as f:
                for name in forced:
                    f.write('#include "%s"\n' % name)
                f.write("#include <gtest/gtest.h>\n")
            build = [a for a in flags if a != "-fsyntax-only"] + ["-x", "c++-header", header, "-o", header + ".gch"]
            p = subprocess.run(build, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            entry["ok"] = p.returncode == 0
            entry["event"].set()
        else:
            entry["event"].wait()
        return header if entry["ok"] else None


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
    scratch = tempfile.TemporaryDirectory(prefix="zb-compile-alone.")
    gtest = GtestHeaders(scratch.name)

    def run(c):
        src, directory, args = c
        if first_include(src) == "<gtest/gtest.h>":
            args = gtest.flags_for(args, directory) + args[-1:]
        p = subprocess.run(args, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return src, p.returncode, p.stdout

    failed = []
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for src, rc, output in pool.map(run, commands):
            if rc != 0:
                failed.append(src)
                sys.stdout.write(output)
    scratch.cleanup()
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
