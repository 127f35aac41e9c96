"""Runs a command on an Xvfb server of its own, on a free display number of
PIXMORA_TEST_DISPLAYS (see harness.display_numbers), and exits as it exits.

    python3 on_display.py [--screen WIDTHxHEIGHT] -- COMMAND [ARGS...]
"""

import argparse
import subprocess
import sys

from harness import Display


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--screen", default="1366x768", help="the screen's size, WIDTHxHEIGHT")
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()
    width, height = (int(n) for n in args.screen.split("x"))
    with Display(width, height) as display:
        return subprocess.run(args.command, env=display.env()).returncode


if __name__ == "__main__":
    sys.exit(main())
