#!/usr/bin/env python3
"""Code above the platform lets the event loop run from inside a handler only
through ReenterEventLoop, and only in the handlers that need it: a start or
stop (before the title), a feedback beep, and a start minimized.

    event_loop_reentry.py REPOSITORY
"""
import pathlib
import re
import sys

# The files that re-enter, and how often each.
ALLOWED = {
    "src/engine/auto_fire.cpp": 1,
    "src/engine/beep_feedback.cpp": 1,
    "src/window/startup.cpp": 1,
}
CALL = re.compile(r"\bReenterEventLoop\s*\(")
DIRECT = re.compile(r"\bProcessPendingEvents\s*\(")


def main(repository):
    root = pathlib.Path(repository)
    problems = []
    found = {}
    for path in sorted((root / "src").rglob("*")):
        if path.suffix not in (".cpp", ".h") or not path.is_file():
            continue
        relative = path.relative_to(root).as_posix()
        if relative.startswith("src/platform/"):
            continue
        text = path.read_text(encoding="utf-8")
        if DIRECT.search(text):
            problems.append(f"{relative} runs the event loop directly")
        calls = len(CALL.findall(text))
        if calls:
            found[relative] = calls
    if found != ALLOWED:
        problems.append(f"re-entering calls {found}, expected {ALLOWED}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
