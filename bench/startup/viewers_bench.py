#!/usr/bin/env python3
"""Start-up beside other viewers: from just before each program's exec to the
first frame on the screen that shows the picture, and the program's peak
memory, for Pixmora and the viewers that bench/startup/install-viewers.sh
installs (feh, gpicview, nsxiv, sxiv, qimgv, ristretto, eog), on the same
files under the same Xvfb.

    bench/startup/install-viewers.sh BUILD_DIR     # once
    python3 bench/startup/viewers_bench.py BUILD_DIR [RUNS] [options]

To time a change, keep the earlier build's program and run it in the same
rounds: --program before=/tmp/pixmora-before --pictures 640x480 --memory warm.

Cases: a 640x480 and an 8000x6000 24-bit bitmap (written at start; also
18000x16000 with --pictures, or Pixmora alone from 1000x750 to 32000x24000
with --pictures scaling, and Pixmora in Picture mode too with --picture-mode), each with
warm memory (runs back to back) and with idle memory (IDLE seconds of sleep
before each run: this machine hands memory that stays free back to its host,
and touching it again is slow), each on all CPUs and with the program and
everything it starts on CPUs 0 and 1 (as `taskset -c 0,1` does). A case runs
RUNS rounds (15 by default; 7 for the large picture, see --large-runs) after
one round that is not counted; a round starts every program once, in an order
that turns by one each round. Each run has a fresh home, settings and cache
folder, no session bus, and QT_QPA_PLATFORM=xcb.

bench_first_frame starts each program and times it; see first_frame.cpp for
how it sees the picture on the screen. Peak memory is the program's VmHWM,
the high-water mark that ru_maxrss reports, read when the picture has settled.
Quote the ratios: the machine's load moves the absolute figures, and the
programs of a case run interleaved, so the load weighs on all of them alike.
"""

import argparse
import json
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from harness import Display  # noqa: E402

PEERS = ["feh", "gpicview", "nsxiv", "sxiv", "qimgv", "ristretto", "eog"]
# Colours that no program's own window draws, in blocks an eighth of the
# picture wide and high: whatever a viewer shows (the whole picture scaled
# down, or a window-sized crop at full size, from a corner or the centre),
# its solid blocks keep these exact colours, and at least two of them show.
COLOURS = [(0x13, 0xB7, 0x6D), (0xC4, 0x2F, 0xA9), (0xF2, 0xA1, 0x0E), (0x2A, 0x4D, 0xE8)]
PICTURES = {"640x480": (640, 480), "8000x6000": (8000, 6000), "18000x16000": (18000, 16000)}
# Pixmora's own scaling (--pictures scaling): from below its threshold of a
# few screens to far beyond the memory a whole picture may take.
SCALING = {"%dx%d" % size: size for size in [(1000, 750), (2000, 1500), (4000, 3000), (8000, 6000),
                                                  (16000, 12000), (32000, 24000)]}
# The picture's top left corner holds two of the colours side by side, each
# CORNER pixels square, so that a view at the picture's own size from that
# corner shows two of them however large the picture's blocks are.
CORNER = 160
SCREEN = (1366, 768)
CPUS_TWO = "0,1"
# A program named with this ending is Pixmora started in Picture mode
# (--picture-mode adds one for each Pixmora); the others show Image mode.
PICTURE_MODE = ":picture"
RUN_TIMEOUT_MS = 60000


def write_picture(path, width, height):
    """A 24-bit BI_RGB bitmap of COLOURS in an 8 x 8 grid of blocks, its top left corner two
    colours side by side."""
    stride = (width * 3 + 3) & ~3
    rows = []
    for block_row in range(2):
        row = bytearray()
        for block in range(8):
            r, g, b = COLOURS[block % 2 + 2 * block_row]
            start, end = block * width // 8, (block + 1) * width // 8
            row += bytes((b, g, r)) * (end - start)
        rows.append(bytes(row) + bytes(stride - width * 3))
    corner = min(CORNER, width // 16)
    first = bytearray(rows[0])
    for x, colour in ((0, COLOURS[1]), (corner, COLOURS[2])):
        r, g, b = colour
        first[3 * x:3 * (x + corner)] = bytes((b, g, r)) * corner
    corner_row = bytes(first)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", (14 + 40 + stride * height) & 0xFFFFFFFF, 0, 0, 54))
        f.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, (stride * height) & 0xFFFFFFFF,
                            2835, 2835, 0, 0))
        for y in range(height - 1, -1, -1):  # bottom-up: the file's first row is the picture's last
            f.write(corner_row if y < min(CORNER, height // 16) else rows[(y * 8 // height) % 2])


def programs(build):
    found = {"pixmora": os.path.join(build, "src", "pixmora")}
    missing = []
    for name in PEERS:
        path = shutil.which(name)
        if path:
            found[name] = path
        else:
            missing.append(name)
    return found, missing


def one_run(display, watcher, program, picture, cpus, scratch, mode=None):
    home = tempfile.mkdtemp(prefix="run-", dir=scratch)
    for sub in ("config", "cache", "data"):
        os.makedirs(os.path.join(home, sub))
    if mode:  # Pixmora's display mode, as its settings store it
        os.makedirs(os.path.join(home, "config", "Pixmora"))
        with open(os.path.join(home, "config", "Pixmora", "Pixmora.conf"), "w") as f:
            f.write("[Setting]\nTarget=%s\n" % mode)
    os.makedirs(os.path.join(home, "runtime"), mode=0o700)
    env = display.env()
    for name in ("QT_QPA_PLATFORMTHEME", "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"):
        env.pop(name, None)
    env.update({"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, "config"),
                "XDG_CACHE_HOME": os.path.join(home, "cache"), "XDG_DATA_HOME": os.path.join(home, "data"),
                "XDG_RUNTIME_DIR": os.path.join(home, "runtime"), "QT_QPA_PLATFORM": "xcb",
                "GDK_BACKEND": "x11"})
    command = [watcher, "--timeout", str(RUN_TIMEOUT_MS)]
    if cpus:
        command += ["--cpus", cpus]
    command += ["--", program, picture]
    out = subprocess.run(command, env=env, cwd=home, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         text=True, timeout=RUN_TIMEOUT_MS / 1000 + 30).stdout
    shutil.rmtree(home, ignore_errors=True)
    fields = dict(item.split("=", 1) for item in out.split())
    if fields.get("status") != "shown":
        return {"status": fields.get("status", "no answer"), "reason": fields.get("reason", "")}
    return {"status": "shown", "ms": float(fields["shown_ms"]), "first_ms": float(fields["first_ms"]),
            "mib": int(fields["hwm_kib"]) / 1024.0, "pixels": int(fields["pixels"]),
            "maxrss_mib": int(fields["maxrss_kib"]) / 1024.0}


def run_case(display, watcher, found, picture, rounds, idle_s, cpus, scratch, raw, label):
    names = list(found)
    results = {name: [] for name in names}
    for round_number in range(rounds + 1):  # round 0 warms the disk and font caches
        order = names[round_number % len(names):] + names[:round_number % len(names)]
        for name in order:
            if idle_s:
                time.sleep(idle_s)
            result = one_run(display, watcher, found[name], picture, cpus, scratch,
                             "Picture" if name.endswith(PICTURE_MODE) else None)
            if raw:
                raw.write(json.dumps({"case": label, "round": round_number, "program": name, **result}) + "\n")
                raw.flush()
            if round_number:
                results[name].append(result)
        print("  %s: round %d of %d" % (label, round_number, rounds), file=sys.stderr, flush=True)
    return results


def print_case(label, results):
    print("\n%s" % label)
    print("%-10s %9s %8s %8s %9s %10s %10s %6s" % ("", "median ms", "min", "max", "peak MiB", "time ratio",
                                                    "mem ratio", "fails"))
    shown = {name: [r for r in rows if r["status"] == "shown"] for name, rows in results.items()}
    reference = shown.get("pixmora")
    ref_ms = statistics.median(r["ms"] for r in reference) if reference else None
    ref_mib = statistics.median(r["mib"] for r in reference) if reference else None
    notes = []
    for name, rows in results.items():
        good = shown[name]
        fails = len(rows) - len(good)
        if not good:
            print("%-10s %9s %8s %8s %9s %10s %10s %6d" % (name, "-", "-", "-", "-", "-", "-", fails))
            continue
        ms = [r["ms"] for r in good]
        mib = statistics.median(r["mib"] for r in good)
        median = statistics.median(ms)
        print("%-10s %9.1f %8.1f %8.1f %9.1f %10s %10s %6d" % (
            name, median, min(ms), max(ms), mib, "%.2f" % (median / ref_ms) if ref_ms else "-",
            "%.2f" % (mib / ref_mib) if ref_mib else "-", fails))
        first = statistics.median(r["first_ms"] for r in good)
        if median - first > 1.0:
            notes.append("%s showed part of the picture at %.1f ms" % (name, first))
    for note in notes:
        print("  (%s)" % note)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("runs", nargs="?", type=int, default=15, help="rounds for the 640x480 picture (15)")
    parser.add_argument("--large-runs", type=int, default=7, help="rounds for the 8000x6000 picture (7)")
    parser.add_argument("--idle", type=float, default=5.0, help="seconds of idle memory before each run (5)")
    parser.add_argument("--pictures", default="640x480,8000x6000",
                        help="which of %s, or scaling for %s" % (",".join(PICTURES), ",".join(SCALING)))
    parser.add_argument("--memory", default="warm,idle", help="which of warm,idle")
    parser.add_argument("--cpus", default="all,two", help="which of all,two (CPUs %s)" % CPUS_TWO)
    parser.add_argument("--programs", help="a comma-separated subset of pixmora and the viewers")
    parser.add_argument("--program", action="append", default=[], metavar="NAME=PATH",
                        help="also run this program, e.g. an earlier build of pixmora (repeatable)")
    parser.add_argument("--raw", help="append each run's figures to this file, one JSON object a line")
    parser.add_argument("--picture-mode", action="store_true",
                        help="also run each Pixmora in Picture mode (its picture at its own size)")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)

    watcher = os.path.join(args.build, "bench", "startup", "bench_first_frame")
    found, missing = programs(args.build)
    if args.programs:
        wanted = args.programs.split(",")
        found = {name: path for name, path in found.items() if name in wanted}
    for item in args.program:
        name, _, path = item.partition("=")
        found[name] = os.path.abspath(path)
    if args.picture_mode:
        for name in [n for n in found if n == "pixmora" or n.startswith("before")]:
            found[name + PICTURE_MODE] = found[name]
    for path in (watcher, found.get("pixmora", watcher)):
        if not os.access(path, os.X_OK):
            sys.exit("missing %s: run bench/startup/install-viewers.sh %s" % (path, args.build))
    if missing:
        print("not installed, left out: %s (bench/startup/install-viewers.sh installs them)" % ", ".join(missing))

    scratch = tempfile.mkdtemp(prefix="pixmora-viewers-")
    raw = open(args.raw, "a") if args.raw else None
    cases = []
    try:
        with Display(*SCREEN) as display:
            sizes = dict(PICTURES, **SCALING)
            pictures = [p for name in args.pictures.split(",") for p in (SCALING if name == "scaling" else [name])]
            for picture in pictures:
                path = os.path.join(scratch, "picture-%s.bmp" % picture)
                write_picture(path, *sizes[picture])
                rounds = args.runs if picture == "640x480" else args.large_runs
                for memory in args.memory.split(","):
                    for cpus in args.cpus.split(","):
                        label = "%s, %s memory, %s" % (picture, memory,
                                                       "all %d CPUs" % os.cpu_count() if cpus == "all"
                                                       else "CPUs %s" % CPUS_TWO)
                        results = run_case(display, watcher, found, path, rounds,
                                           args.idle if memory == "idle" else 0,
                                           CPUS_TWO if cpus == "two" else None, scratch, raw, label)
                        cases.append((label, rounds, results))
                os.remove(path)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
        if raw:
            raw.close()

    print("start to the first frame showing the picture, under Xvfb %dx%d; ratios are to pixmora's median"
          % SCREEN)
    for label, rounds, results in cases:
        print_case("%s, %d runs each" % (label, rounds), results)


if __name__ == "__main__":
    main()
