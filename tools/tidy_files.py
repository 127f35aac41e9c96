#!/usr/bin/env python3
"""tidy_files.py BUILD_DIR FUZZ_BUILD_DIR OUT_DIR FILE...: which of FILE
clang-tidy checks, and with which command.

clang-tidy checks a file with every command the build has for it, and guesses
a command for a file the build does not compile. So each file is checked
once, with the first command the build's compile_commands.json has for it,
written to OUT_DIR/compile_commands.json. The fuzzers are compiled by a
build of their own (fuzz/), whose commands are taken from FUZZ_BUILD_DIR,
configured beforehand. Any other file the builds left out (such as a
benchmark whose libraries are not installed) is not checked and is named on
stderr. The files to check are printed, one a line.
"""
import json
import os
import sys


def main() -> int:
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    build, fuzz_build, out = sys.argv[1:4]
    names = sys.argv[4:]
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        commands = json.load(f)
    # Read only when asked for: a check of other folders may run beside the
    # one that configures the fuzzers' build.
    if any(name.startswith("fuzz/") for name in names):
        with open(os.path.join(fuzz_build, "compile_commands.json"), encoding="utf-8") as f:
            commands += json.load(f)

    first = {}
    for entry in commands:
        path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        first.setdefault(path, entry)

    os.makedirs(out, exist_ok=True)
    temporary = os.path.join(out, f"compile_commands.json.{os.getpid()}")
    with open(temporary, "w", encoding="utf-8") as f:
        json.dump(list(first.values()), f)
    os.replace(temporary, os.path.join(out, "compile_commands.json"))

    for name in names:
        if os.path.realpath(name) in first:
            print(name)
        else:
            print(f"check-style: not checked, this build does not compile it: {name}", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
