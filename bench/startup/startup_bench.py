#!/usr/bin/env python3
"""Start-up: from process start to the main window's first paint under Xvfb,
for the viewer and for a bare Qt Widgets window with the same menu bar,
measured alternately in the same run, and the peak memory of each, on all
CPUs and then with both programs on CPUs 0 and 1 (as `taskset -c 0,1` does).

    python3 bench/startup/startup_bench.py BUILD_DIR [RUNS] [--cpus all|two]

"First paint" is the first time the program sends pixels to the X server,
noted by a probe preloaded into both programs alike (first_paint_probe.cpp);
"start" is the moment just before the process is started. Peak memory is the
process's maximum resident set size from the kernel's accounting, taken when
the program is stopped half a second after its first paint. Each run has a
fresh home and settings folder, so the viewer starts as on a first run.
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from harness import Display  # noqa: E402

CPUS_TWO = {0, 1}
SETTLE_S = 0.5     # after the first paint, before the program is stopped
TIMEOUT_S = 30.0   # a run that paints nothing in this time is an error


def one_run(display, program, probe, scratch, cpus):
    home = tempfile.mkdtemp(prefix="run-", dir=scratch)
    os.makedirs(os.path.join(home, "config"))
    os.makedirs(os.path.join(home, "runtime"), mode=0o700)
    stamp = os.path.join(home, "first-paint")
    env = display.env()
    env.update({"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, "config"),
                "XDG_RUNTIME_DIR": os.path.join(home, "runtime"), "QT_QPA_PLATFORM": "xcb",
                "LD_PRELOAD": probe, "FIRST_PAINT_STAMP": stamp})
    env.pop("QT_QPA_PLATFORMTHEME", None)
    start = time.monotonic_ns()
    pin = (lambda: os.sched_setaffinity(0, cpus)) if cpus else None
    proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            preexec_fn=pin)
    deadline = time.monotonic() + TIMEOUT_S
    while not os.path.exists(stamp) and proc.poll() is None and time.monotonic() < deadline:
        time.sleep(0.002)
    painted = os.path.exists(stamp)
    if painted:
        time.sleep(SETTLE_S)
    proc.send_signal(signal.SIGTERM)
    _, _, usage = os.wait4(proc.pid, 0)
    proc.returncode = 0  # reaped above
    if not painted:
        raise RuntimeError("%s painted nothing in %.0f s" % (program, TIMEOUT_S))
    with open(stamp) as f:
        first_paint = int(f.read().split()[0])
    shutil.rmtree(home, ignore_errors=True)
    return (first_paint - start) / 1e6, usage.ru_maxrss / 1024.0  # ms, MiB


def measure(display, programs, probe, scratch, runs, cpus):
    figures = {name: [] for name in programs}
    for name, path in programs.items():  # warm the disk and font caches
        one_run(display, path, probe, scratch, cpus)
    for _ in range(runs):
        for name, path in programs.items():
            figures[name].append(one_run(display, path, probe, scratch, cpus))
    return figures


def report(figures, runs, where):
    print("start to first paint under Xvfb, %s, %d runs each, alternating" % (where, runs))
    print("%-16s %10s %10s %10s %14s" % ("", "median ms", "min ms", "max ms", "peak RSS MiB"))
    for name, rows in figures.items():
        ms = [r[0] for r in rows]
        print("%-16s %10.1f %10.1f %10.1f %14.1f" % (name, statistics.median(ms), min(ms), max(ms),
                                                      statistics.median(r[1] for r in rows)))
    viewer, bare = figures["pixmora"], figures["bare Qt window"]
    pair_ratios = [v[0] / b[0] for v, b in zip(viewer, bare)]
    print("ratio pixmora / bare: time %.3f (median of pairs %.3f), peak memory %.3f"
          % (statistics.median(r[0] for r in viewer) / statistics.median(r[0] for r in bare),
             statistics.median(pair_ratios),
             statistics.median(r[1] for r in viewer) / statistics.median(r[1] for r in bare)))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("runs", nargs="?", type=int, default=21)
    parser.add_argument("--cpus", default="all,two", help="which of all,two (CPUs 0 and 1)")
    args = parser.parse_args()
    cpu_cases = args.cpus.split(",")
    if any(c not in ("all", "two") for c in cpu_cases):
        parser.error("--cpus takes all, two or all,two")
    probe = os.path.join(args.build, "bench", "startup", "libbench_first_paint.so")
    programs = {"pixmora": os.path.join(args.build, "src", "pixmora"),
                "bare Qt window": os.path.join(args.build, "bench", "startup", "bench_startup_bare")}
    for path in (probe, *programs.values()):
        if not os.access(path, os.R_OK):
            sys.exit("missing %s: build the targets pixmora, bench_startup_bare and bench_first_paint" % path)
    scratch = tempfile.mkdtemp(prefix="pixmora-startup-")
    results = []
    try:
        with Display(1366, 768) as display:
            for case in cpu_cases:
                cpus = CPUS_TWO if case == "two" else None
                where = "CPUs 0,1" if cpus else "all %d CPUs" % os.cpu_count()
                results.append((where, measure(display, programs, probe, scratch, args.runs, cpus)))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    for i, (where, figures) in enumerate(results):
        if i:
            print()
        report(figures, args.runs, where)


if __name__ == "__main__":
    main()
