#!/usr/bin/env python3
"""Runs a command on a private X server: starts Xvfb on a free display (the
X test harness's start_xvfb), runs COMMAND with DISPLAY set to it, ends the
server and exits with the command's status.

    with_xvfb.py [--screen WxHxD] [--no-repeat] -- COMMAND [ARG...]
"""
import argparse
import os
import subprocess
import sys

from harness import TestFailure, start_xvfb


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--screen", default="1024x768x24")
    parser.add_argument("--no-repeat", action="store_true", help="no key auto-repeat (Xvfb -r)")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command")
    try:
        xvfb, display = start_xvfb(args.screen, ["-r"] if args.no_repeat else [])
    except TestFailure as failure:
        print(f"with_xvfb: {failure}", file=sys.stderr)
        return 1
    try:
        return subprocess.run(command, env=dict(os.environ, DISPLAY=display)).returncode
    finally:
        xvfb.terminate()
        try:
            xvfb.wait(timeout=10)
        except subprocess.TimeoutExpired:
            xvfb.kill()
            xvfb.wait(timeout=10)


if __name__ == "__main__":
    sys.exit(main())
