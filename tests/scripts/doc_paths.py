#!/usr/bin/env python3
"""Every source path the docs name exists: a reader who follows
`platform/linux/qt/qt_widgets.h` from a page finds the file.

    doc_paths.py REPOSITORY

Reads the README, docs/ and bench/results/ for paths in backquotes that
name a file with an extension of the tree's own (.h, .cpp, .py, .sh, ...).
A path counts as found under the repository's root, src/, src/platform/ or
tests/, the folders the pages write paths relative to.
"""
import pathlib
import re
import sys

PATH = re.compile(r"`([A-Za-z0-9_.\-]+(?:/[A-Za-z0-9_.\-]+)+\.(?:h|cpp|py|sh|md|cmake|in|txt|def|rc))`")
BASES = ("", "src", "src/platform", "tests")


def pages(root):
    yield root / "README.md"
    yield from sorted((root / "docs").glob("*.md"))
    yield from sorted((root / "bench" / "results").glob("*.md"))


def missing_paths(root):
    for page in pages(root):
        for number, line in enumerate(page.read_text(encoding="utf-8").splitlines(), 1):
            for path in PATH.findall(line):
                if not any((root / base / path).exists() for base in BASES):
                    yield f"{page.relative_to(root)}:{number}: {path}"


def main():
    root = pathlib.Path(sys.argv[1])
    missing = list(missing_paths(root))
    for where in missing:
        print("no such file:", where)
    print(f"{len(missing)} paths named in the docs do not exist")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
