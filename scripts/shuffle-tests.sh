#!/usr/bin/env bash
# Runs every GoogleTest program of the test build whole (no filter) and shuffled with each seed given,
# as CTest runs it: its wrapper (xvfb-run), environment and working folder, its suite filter dropped.
# A program CTest runs twice in two environments runs twice here too. The other CTest tests (scripts
# such as the e2e and memory checks, the program's own runs, the asset checkers) run once through ctest.
# CTest runs each suite in a process of its own, which hides state one suite leaves for the next; this
# finds it. Build first (cmake --build build/test, and --target zb_memcheck_build for the memory check).
#
# Usage: scripts/shuffle-tests.sh [-b BUILD] [-j JOBS] [-t SECONDS] [-R REGEX] [--no-others] SEED...
#   -b   the build folder (build/test)
#   -j   programs run at once (the number of cores)
#   -t   time limit of one run of a program (3600 s)
#   -R   only the programs whose file name matches REGEX (and no other tests)
#   --no-others  skip the tests that are no GoogleTest program
#   --list       print what would run, and run nothing
# Each run has a temporary folder of its own (TMPDIR). Logs go to BUILD/shuffle-logs/, one a run (a later
# run of the script writes over them); the last line reads "N passed, N failed".
set -euo pipefail
cd "$(dirname "$0")/.."
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
exec python3 - "$@" <<'PY'
import argparse, collections, json, os, re, shutil, subprocess, sys, tempfile, time
from concurrent.futures import ThreadPoolExecutor

ap = argparse.ArgumentParser(prog="shuffle-tests.sh")
ap.add_argument("-b", dest="build", default="build/test")
ap.add_argument("-j", dest="jobs", type=int, default=os.cpu_count() or 2)
ap.add_argument("-t", dest="timeout", type=int, default=3600)
ap.add_argument("-R", dest="regex", default=None)
ap.add_argument("--no-others", action="store_true")
ap.add_argument("--list", action="store_true")
ap.add_argument("seeds", nargs="*", type=int)
opt = ap.parse_args()
build = os.path.abspath(opt.build)
logs = os.path.join(build, "shuffle-logs")
os.makedirs(logs, exist_ok=True)

plan = json.loads(subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"], check=True,
                                 capture_output=True, text=True).stdout)

def program_of(argv):
    """The GoogleTest program a command runs (itself or under xvfb-run), or None: a script that runs one
    (the memory check, the e2e runs) runs as CTest runs it."""
    args = list(argv)
    if args and os.path.basename(args[0]) == "xvfb-run":
        args = [a for a in args[1:] if not a.startswith("-")]
    if not args or not args[0].startswith(build + os.sep) or not os.path.isfile(args[0]):
        return None
    with open(args[0], "rb") as f:
        if f.read(4) != b"\x7fELF":
            return None
    found = subprocess.run(["grep", "-q", "-a", "-m1", "gtest_random_seed", args[0]]).returncode == 0
    return args[0] if found else None

# Costs of earlier runs, so that the longest programs start first.
cost = {}
for name in (os.path.join(build, "Testing/Temporary/CTestCostData.txt"), "tests/ctest-costs.txt"):
    if os.path.exists(name):
        for line in open(name):
            p = line.split()
            if len(p) == 3 and p[0] not in cost:
                try:
                    cost[p[0]] = float(p[2])
                except ValueError:
                    pass

# One run a program and environment. CTest gives every test of one name the properties of its last
# definition, so a suite name two folders share may carry the other folder's working folder: the folder
# most of a program's tests name is taken.
groups = collections.OrderedDict()
others = []
for t in plan["tests"]:
    argv = t.get("command") or []
    props = {p["name"]: p["value"] for p in t.get("properties", [])}
    prog = program_of(argv)
    if prog is None:
        others.append(t["name"])
        continue
    env = tuple(dict.fromkeys(props.get("ENVIRONMENT", [])))
    key = (tuple(a for a in argv if not a.startswith("--gtest_filter")), env)
    g = groups.setdefault(key, {"prog": prog, "dirs": collections.Counter(), "cost": 0.0, "skip": None})
    g["dirs"][props.get("WORKING_DIRECTORY", os.path.dirname(prog))] += 1
    g["cost"] += cost.get(t["name"], 1.0)
    g["skip"] = props.get("SKIP_RETURN_CODE", g["skip"])

if opt.regex:
    groups = {k: g for k, g in groups.items() if re.search(opt.regex, os.path.basename(g["prog"]))}
    others = []

runs = []
seen = collections.Counter()
for (argv, env), g in sorted(groups.items(), key=lambda kv: -kv[1]["cost"]):
    name = os.path.basename(g["prog"])
    seen[name] += 1
    tag = name if seen[name] == 1 else f"{name}.{seen[name]}"
    for seed in [None] + opt.seeds:
        extra = [] if seed is None else ["--gtest_shuffle", f"--gtest_random_seed={seed}"]
        runs.append({"tag": tag, "how": "whole" if seed is None else f"seed {seed}", "argv": list(argv) + extra,
                     "env": env, "cwd": g["dirs"].most_common(1)[0][0], "skip": g["skip"],
                     "log": os.path.join(logs, f"{tag}.{'whole' if seed is None else f'seed{seed}'}.log")})

if opt.list:
    for r in runs:
        print(f"{r['tag']} ({r['how']}): {' '.join(r['argv'])}  [in {r['cwd']}; {' '.join(r['env'])}]")
    if not opt.no_others:
        print("through ctest: " + " ".join(others))
    sys.exit(0)

def run(r):
    env = dict(os.environ)
    env.update(e.split("=", 1) for e in r["env"])
    # A temporary folder of its own: runs of one program at once must not meet in files of a fixed name.
    env["TMPDIR"] = tempfile.mkdtemp(prefix="zb-shuffle-")
    start = time.monotonic()
    with open(r["log"], "w") as log:
        log.write(f"# {' '.join(r['argv'])}\n# in {r['cwd']} with {' '.join(r['env'])}\n")
        log.flush()
        try:
            rc = subprocess.run(r["argv"], cwd=r["cwd"], env=env, stdin=subprocess.DEVNULL, stdout=log,
                                stderr=subprocess.STDOUT, timeout=opt.timeout).returncode
        except subprocess.TimeoutExpired:
            rc = "timeout"
    shutil.rmtree(env["TMPDIR"], ignore_errors=True)
    r["rc"], r["secs"] = rc, time.monotonic() - start
    text = open(r["log"], errors="replace").read()
    r["failed"] = sorted(set(re.findall(r"^\[  FAILED  \] (\S+\.\S+)", text, re.M)))
    state = "passed" if rc == 0 else "skipped" if r["skip"] is not None and str(rc) == str(r["skip"]) else "FAILED"
    r["state"] = state
    print(f"{state:7} {r['tag']} ({r['how']}) {r['secs']:.0f} s" +
          ("" if state != "FAILED" else f": exit {rc}; {' '.join(r['failed']) or 'see ' + r['log']}"), flush=True)
    return r

with ThreadPoolExecutor(max_workers=max(1, opt.jobs)) as pool:
    done = list(pool.map(run, runs))

passed = sum(r["state"] == "passed" for r in done)
failed = sum(r["state"] == "FAILED" for r in done)
skipped = sum(r["state"] == "skipped" for r in done)
if others and not opt.no_others:
    print(f"running {len(others)} other tests once through ctest", flush=True)
    pattern = "^(" + "|".join(re.escape(n) for n in others) + ")$"
    out = subprocess.run(["ctest", "--test-dir", build, "--output-on-failure", "-j", str(opt.jobs), "-R", pattern],
                         stdin=subprocess.DEVNULL, capture_output=True, text=True)
    with open(os.path.join(logs, "others.log"), "w") as log:
        log.write(out.stdout + out.stderr)
    for m in re.finditer(r"Test\s+#\d+: (\S+) \.+\s*(\*+)?(\w[\w ]*?)\s+[\d.]+ sec", out.stdout):
        state = {"Passed": "passed", "Skipped": "skipped"}.get(m.group(3), "FAILED")
        passed += state == "passed"
        skipped += state == "skipped"
        failed += state == "FAILED"
        if state != "passed":
            print(f"{state:7} {m.group(1)} (ctest): {m.group(3)}", flush=True)
print(f"{passed} passed, {failed} failed" + (f", {skipped} skipped" if skipped else ""))
sys.exit(1 if failed else 0)
PY
