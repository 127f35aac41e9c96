#!/usr/bin/env python3
"""Start-up: how long the viewer takes to show a picture it is started with,
beside the least a Qt program does to show one, and how long it takes to
first paint its window, beside a bare Qt window with the same menu bar. The
programs of a case run interleaved in the same run, and each run comes after
a pause (--idle), as a user starts a program; quote the ratios.

    python3 bench/startup/startup_bench.py BUILD_DIR [RUNS] [--cpus CASE ...] [--idle S]

Cases:
  first frame  from just before exec to the first frame on the screen that
               shows a 640x480 bitmap (bench_first_frame, see first_frame.cpp),
               for `pixmora FILE` and the bare Qt viewer (bare_viewer.cpp:
               QApplication and one QLabel showing the same picture). The
               target is a ratio within 1.15.
  first paint  from just before the process starts to the first time it sends
               pixels to the X server (a probe preloaded into each,
               first_paint_probe.cpp), for `pixmora` with no file, the bare
               Qt window (bare_window.cpp: the viewer's menu bar and nothing
               else) and the bare Qt viewer with the picture, whose first
               paint is its picture: what a window with a menu bar of
               Japanese text costs the toolkit shows between the last two.

Each CPU case (--cpus, repeatable) is "all", a list such as "6,7" or "6-7", or
"two": the two CPUs least busy over a second when the run starts (the
machine's other work weighs least there). Every program of the case, and
what it starts, runs on those CPUs; the report says which were used. Peak
memory is the program's high-water mark. Each run has a fresh home, settings
and cache folder, no session bus, and QT_QPA_PLATFORM=xcb.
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

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))
sys.path.insert(0, HERE)
from harness import Display  # noqa: E402
from viewers_bench import SCREEN, one_run as frame_run, write_picture  # noqa: E402

TARGET = 1.15      # the viewer's first frame against the bare Qt viewer's
SETTLE_S = 0.5     # after the first paint, before the program is stopped
TIMEOUT_S = 30.0   # a run that paints nothing in this time is an error


def parse_cpu_list(text):
    cpus = set()
    for part in text.split(","):
        first, _, last = part.partition("-")
        cpus.update(range(int(first), int(last or first) + 1))
    return cpus


def cpu_times():
    with open("/proc/stat") as f:
        rows = [line.split() for line in f if line.startswith("cpu") and line[3].isdigit()]
    # user nice system idle iowait irq softirq steal: busy is all but idle and iowait
    return {int(r[0][3:]): (sum(map(int, r[1:9])), int(r[4]) + int(r[5])) for r in rows}


def least_busy(count, sample_s=1.0):
    allowed = os.sched_getaffinity(0)
    before = cpu_times()
    time.sleep(sample_s)
    after = cpu_times()
    busy = {}
    for cpu in allowed & before.keys() & after.keys():
        total = after[cpu][0] - before[cpu][0]
        idle = after[cpu][1] - before[cpu][1]
        busy[cpu] = (total - idle) / total if total else 0.0
    chosen = sorted(sorted(busy, key=lambda c: (busy[c], c))[:count])
    return set(chosen), ", ".join("%d %.0f%%" % (c, 100 * busy[c]) for c in chosen)


def cpu_case(text):
    """The CPUs of one case and its label, or None for all of them."""
    if text == "all":
        return None, "all %d CPUs" % len(os.sched_getaffinity(0))
    if text == "two":
        cpus, load = least_busy(2)
        return cpus, "CPUs %s (the two least busy at the start: %s busy)" % (",".join(map(str, sorted(cpus))), load)
    cpus = parse_cpu_list(text)
    return cpus, "CPUs %s" % ",".join(map(str, sorted(cpus)))


def paint_run(display, command, probe, scratch, cpus):
    home = tempfile.mkdtemp(prefix="run-", dir=scratch)
    os.makedirs(os.path.join(home, "config"))
    os.makedirs(os.path.join(home, "runtime"), mode=0o700)
    stamp = os.path.join(home, "first-paint")
    env = display.env()
    for name in ("QT_QPA_PLATFORMTHEME", "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"):
        env.pop(name, None)
    env.update({"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, "config"),
                "XDG_RUNTIME_DIR": os.path.join(home, "runtime"), "QT_QPA_PLATFORM": "xcb",
                "LD_PRELOAD": probe, "FIRST_PAINT_STAMP": stamp})
    start = time.monotonic_ns()
    pin = (lambda: os.sched_setaffinity(0, cpus)) if cpus else None
    proc = subprocess.Popen(command, env=env, cwd=home, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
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
        raise RuntimeError("%s painted nothing in %.0f s" % (command[0], TIMEOUT_S))
    with open(stamp) as f:
        first_paint = int(f.read().split()[0])
    shutil.rmtree(home, ignore_errors=True)
    return (first_paint - start) / 1e6, usage.ru_maxrss / 1024.0  # ms, MiB


def measure(runners, runs, idle_s):
    """Runs every program once uncounted (disk and font caches), then RUNS rounds, in an
    order that turns by one each round."""
    names = list(runners)
    figures = {name: [] for name in names}
    for round_number in range(runs + 1):
        order = names[round_number % len(names):] + names[:round_number % len(names)]
        for name in order:
            if idle_s:
                time.sleep(idle_s)
            result = runners[name]()
            if round_number:
                figures[name].append(result)
    return figures


def report(title, figures, reference, runs):
    print(title)
    print("%-18s %10s %8s %8s %10s" % ("", "median ms", "min", "max", "peak MiB"))
    for name, rows in figures.items():
        ms = [r[0] for r in rows]
        print("%-18s %10.1f %8.1f %8.1f %10.1f" % (name, statistics.median(ms), min(ms), max(ms),
                                                   statistics.median(r[1] for r in rows)))
    viewer, bare = figures["pixmora"], figures[reference]
    time_ratio = statistics.median(r[0] for r in viewer) / statistics.median(r[0] for r in bare)
    pairs = statistics.median(v[0] / b[0] for v, b in zip(viewer, bare))
    memory = statistics.median(r[1] for r in viewer) / statistics.median(r[1] for r in bare)
    print("pixmora / %s: time %.3f (median of the %d rounds' ratios %.3f), peak memory %.3f"
          % (reference, time_ratio, runs, pairs, memory))
    return time_ratio


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("runs", nargs="?", type=int, default=15)
    parser.add_argument("--cpus", action="append", metavar="CASE",
                        help="all, two (the two least busy), or a list such as 6,7 (repeatable; all and two "
                             "when not given)")
    parser.add_argument("--idle", type=float, default=2.0, help="seconds of pause before each run (2)")
    parser.add_argument("--cases", default="frame,paint", help="which of frame,paint")
    parser.add_argument("--program", action="append", default=[], metavar="NAME=PATH",
                        help="also run this build of the viewer, e.g. an earlier one (repeatable)")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    startup = os.path.join(build, "bench", "startup")
    pixmora = os.path.join(build, "src", "pixmora")
    watcher = os.path.join(startup, "bench_first_frame")
    probe = os.path.join(startup, "libbench_first_paint.so")
    viewer = os.path.join(startup, "bench_startup_viewer")
    window = os.path.join(startup, "bench_startup_bare")
    cases = args.cases.split(",")
    others = dict(item.partition("=")[::2] for item in args.program)
    needed = [pixmora, viewer] + ([watcher] if "frame" in cases else []) + ([probe, window] if "paint" in cases else [])
    for path in needed:
        if not os.access(path, os.R_OK):
            sys.exit("missing %s: build pixmora and the bench_startup_* targets (bench_first_frame needs "
                     "bench/startup/install-viewers.sh's libraries)" % path)

    scratch = tempfile.mkdtemp(prefix="pixmora-startup-")
    results = []
    try:
        picture = os.path.join(scratch, "picture-640x480.bmp")
        write_picture(picture, 640, 480)
        with Display(*SCREEN) as display:
            for text in args.cpus or ["all", "two"]:
                cpus, where = cpu_case(text)
                listed = ",".join(map(str, sorted(cpus))) if cpus else None
                if "frame" in cases:
                    def shown(program):
                        def run():
                            result = frame_run(display, watcher, program, picture, listed, scratch)
                            if result["status"] != "shown":
                                raise RuntimeError("%s: %s %s" % (program, result["status"], result["reason"]))
                            return result["ms"], result["mib"]
                        return run
                    runners = {"pixmora": shown(pixmora), "bare Qt viewer": shown(viewer)}
                    runners.update({name: shown(path) for name, path in others.items()})
                    figures = measure(runners, args.runs, args.idle)
                    results.append(("first frame of a 640x480 bitmap, " + where, figures, "bare Qt viewer"))
                if "paint" in cases:
                    commands = {"pixmora": [pixmora], "bare Qt window": [window], "bare Qt viewer": [viewer, picture],
                                **{name: [path] for name, path in others.items()}}
                    runners = {name: lambda c=command: paint_run(display, c, probe, scratch, cpus)
                               for name, command in commands.items()}
                    figures = measure(runners, args.runs, args.idle)
                    results.append(("first paint of the window, " + where, figures, "bare Qt window"))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    for i, (title, figures, reference) in enumerate(results):
        if i:
            print()
        ratio = report("%s, %d runs each, interleaved, %.1f s pause before each" % (title, args.runs, args.idle),
                       figures, reference, args.runs)
        if reference == "bare Qt viewer":
            print("target: within %.2f of the bare Qt viewer: %s" % (TARGET, "met" if ratio <= TARGET else "missed"))


if __name__ == "__main__":
    main()
