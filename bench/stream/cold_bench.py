#!/usr/bin/env python3
"""A large bitmap read cold, and read again after a pause, against plain reads.

    python3 bench/stream/cold_bench.py BUILD_DIR [RUNS] [--cpus 0,1] [--program NAME=PATH]

Writes an 18000x16000 24-bit bitmap (864 MB) twice, and for each round:

- cold: the file's pages dropped from the page cache (posix_fadvise
  DONTNEED on that file alone: the whole cache is shared with everyone),
  then a plain forward read of it (dd, 1 MiB blocks), dropped again, then
  each program's load of it (bench_open_once, a fresh process);
- again: a file that a program read cold, then after a pause read by that
  program again, against the other copy read cold once by dd and after the
  same pause read by the program: the way a reader leaves a file's pages
  should not make the next read slower.

A program is a bench_open_once (this build's, or NAME=PATH of another
build's). Medians and spread in ms, and ratios to the dd read (cold) and to
the file dd left (again)."""
import argparse
import os
import statistics
import struct
import subprocess
import tempfile
import time


def write_bitmap(path, width, height):
    row = (width * 3 + 3) & ~3
    size = 54 + row * height
    header = b"BM" + struct.pack("<IHHI", size, 0, 0, 54)
    header += struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, row * height, 2835, 2835, 0, 0)
    line = bytes((x * 7 + (x // 3) * 13) & 255 for x in range(row))
    with open(path, "wb") as f:
        f.write(header)
        for y in range(height):
            f.write(line[y % 251:] + line[:y % 251])


def drop(path):
    with open(path, "rb") as f:
        os.posix_fadvise(f.fileno(), 0, 0, os.POSIX_FADV_DONTNEED)


def timed(cmd, cpus):
    if cpus:
        cmd = ["taskset", "-c", cpus] + cmd
    start = time.perf_counter()
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    return (time.perf_counter() - start) * 1000, out


def dd(path, cpus):
    return timed(["dd", "if=" + path, "of=/dev/null", "bs=1M", "status=none"], cpus)[0]


def load(program, path, cpus):
    # The program's own figure: its process start is the same for every file.
    return float(timed([program, path], cpus)[1])


def show(name, values, reference):
    print("%-28s %9.1f %9.1f %9.1f %7.2f" % (name, statistics.median(values), min(values), max(values),
                                             statistics.median(values) / statistics.median(reference)))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("runs", nargs="?", type=int, default=5)
    parser.add_argument("--cpus", help="run everything on these CPUs, as taskset -c takes them")
    parser.add_argument("--program", action="append", default=[], metavar="NAME=PATH")
    parser.add_argument("--pause", type=float, default=5.0, help="seconds before a second read (5)")
    args = parser.parse_args()
    programs = [("pixmora", os.path.join(args.build, "bench", "stream", "bench_open_once"))]
    programs += [tuple(p.split("=", 1)) for p in args.program]
    with tempfile.TemporaryDirectory(dir=os.environ.get("TMPDIR", "/tmp")) as scratch:
        files = [os.path.join(scratch, name) for name in ("a.bmp", "b.bmp")]
        for path in files:
            write_bitmap(path, 18000, 16000)
        cold = {"dd": []}
        again = {}
        for name, _ in programs:
            cold[name], again[name], again[name + " after dd"] = [], [], []
        for round_ in range(args.runs):
            print("round %d of %d" % (round_ + 1, args.runs), flush=True)
            drop(files[0])
            cold["dd"].append(dd(files[0], args.cpus))
            for name, program in programs:
                drop(files[0])
                cold[name].append(load(program, files[0], args.cpus))
                time.sleep(args.pause)
                again[name].append(load(program, files[0], args.cpus))
                drop(files[1])
                dd(files[1], args.cpus)
                time.sleep(args.pause)
                again[name + " after dd"].append(load(program, files[1], args.cpus))
        print("\n18000x16000, %d rounds, CPUs %s" % (args.runs, args.cpus or "all"))
        print("%-28s %9s %9s %9s %7s" % ("cold", "median ms", "min", "max", "/ dd"))
        for name, values in cold.items():
            show(name, values, cold["dd"])
        print("%-28s %9s %9s %9s %7s" % ("again after a pause", "median ms", "min", "max", "/ after dd"))
        for name, _ in programs:
            show(name + " after itself", again[name], again[name + " after dd"])
            show(name + " after dd", again[name + " after dd"], again[name + " after dd"])


if __name__ == "__main__":
    main()
