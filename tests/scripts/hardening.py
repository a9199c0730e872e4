#!/usr/bin/env python3
"""The program is hardened by CMake itself, whatever flags a build was
configured with.

    hardening.py commands REPOSITORY CMAKE
        configures a scratch build folder with nothing but
        CMAKE_BUILD_TYPE=Release (no tests, no benchmarks, to be quick), and
        reads from Ninja, without building, every command that would make the
        program: each compile has the stack protector, stack clash and
        control-flow protection, _FORTIFY_SOURCE=2 and position-independent
        code; the link makes a PIE with read-only relocations bound at start.
    hardening.py binary PROGRAM...
        reads each built program as hardening-check does (readelf): a PIE,
        BIND_NOW, a GNU_RELRO segment, the stack protector's
        __stack_chk_fail and fortified *_chk calls.
"""
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

COMPILE_FLAGS = ["-fstack-protector-strong", "-fstack-clash-protection", "-fcf-protection",
                 "-Werror=format-security"]


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def last_fortify(args):
    """The value _FORTIFY_SOURCE has after the command line's -D and -U, in order."""
    value = None
    for arg in args:
        if arg == "-U_FORTIFY_SOURCE":
            value = None
        elif arg.startswith("-D_FORTIFY_SOURCE"):
            value = arg[len("-D"):]
    return value


def check_commands(repo, cmake):
    with tempfile.TemporaryDirectory(prefix="pulsator-hardening-") as build:
        configure = subprocess.run(
            [cmake, "-G", "Ninja", "-S", repo, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
             "-DPULSATOR_TESTS=OFF", "-DPULSATOR_BENCH=OFF"],
            capture_output=True, text=True, timeout=300)
        check(configure.returncode == 0, f"configuring a plain Release build failed:\n"
              f"{configure.stdout[-2000:]}{configure.stderr[-2000:]}")
        listed = subprocess.run(["ninja", "-C", build, "-t", "commands", "pulsator"],
                                capture_output=True, text=True, timeout=120)
        check(listed.returncode == 0, f"ninja could not list the program's commands: {listed.stderr}")
        commands = [shlex.split(line) for line in listed.stdout.splitlines() if line.strip()]
        compiles = [c for c in commands if "-c" in c and any(a.endswith((".cpp", ".cxx", ".cc")) for a in c)]
        links = [c for c in commands if "-o" in c and os.path.basename(c[c.index("-o") + 1]) == "pulsator"]
        print(f"a plain Release build makes the program with {len(compiles)} compiles and {len(links)} link")
        check(len(compiles) >= 20, f"only {len(compiles)} compile commands for the program")
        check(len(links) == 1, f"{len(links)} link commands for the program")
        for command in compiles:
            source = next(a for a in command if a.endswith((".cpp", ".cxx", ".cc")))
            missing = [f for f in COMPILE_FLAGS if f not in command]
            check(not missing, f"{source} compiles without {' '.join(missing)}")
            check(last_fortify(command) == "_FORTIFY_SOURCE=2",
                  f"{source} compiles with _FORTIFY_SOURCE {last_fortify(command)}, not 2")
            check("-fPIE" in command or "-fPIC" in command, f"{source} compiles without -fPIE")
        link = " ".join(links[0])
        for flag in ("-pie", "-z,relro", "-z,now"):
            check(re.search(rf"(^|[\s,]){re.escape(flag)}($|[\s,])", link),
                  f"the program links without {flag}: {link}")


def readelf(*args):
    out = subprocess.run(["readelf", "-W", *args], capture_output=True, text=True, timeout=60)
    check(out.returncode == 0, f"readelf {' '.join(args)} failed: {out.stderr}")
    return out.stdout


def check_binary(program):
    check(os.path.isfile(program), f"no program at {program}: build it first")
    header = readelf("-h", program)
    dynamic = readelf("-d", program)
    segments = readelf("-l", program)
    symbols = readelf("--dyn-syms", program)
    flags = " ".join(l for l in dynamic.splitlines() if re.search(r"\((FLAGS|FLAGS_1)\)", l))
    # "UND name@VERSION (index)": the functions the program takes from libraries.
    imported = set(re.findall(r"\bUND\s+([^@\s]+)", symbols))
    fortified = sorted(s for s in imported if re.fullmatch(r"__\w+_chk", s) and s != "__stack_chk_fail")
    found = {
        "a position-independent executable (type DYN, FLAGS_1 PIE)":
            re.search(r"Type:\s+DYN", header) is not None and re.search(r"\bPIE\b", flags) is not None,
        "symbols bound at start-up (BIND_NOW or FLAGS_1 NOW)":
            re.search(r"\b(BIND_NOW|NOW)\b", flags) is not None,
        "read-only relocations (a GNU_RELRO segment)": "GNU_RELRO" in segments,
        "the stack protector (__stack_chk_fail)": "__stack_chk_fail" in imported,
        "fortified calls (*_chk)": bool(fortified),
    }
    for what, ok in found.items():
        print(f"{'yes' if ok else 'NO '}  {what}")
    print("fortified calls:", " ".join(fortified) or "none")
    missing = [what for what, ok in found.items() if not ok]
    check(not missing, f"{program} is not hardened: {'; '.join(missing)}")


def main():
    try:
        if sys.argv[1:2] == ["commands"] and len(sys.argv) == 4:
            check(shutil.which("ninja"), "ninja is not installed")
            check_commands(os.path.abspath(sys.argv[2]), sys.argv[3])
        elif sys.argv[1:2] == ["binary"] and len(sys.argv) >= 3:
            failures = []
            for program in sys.argv[2:]:
                print(program)
                try:
                    check_binary(program)
                except Failure as failure:
                    failures.append(str(failure))
            check(not failures, "; ".join(failures))
        else:
            print(__doc__, file=sys.stderr)
            return 2
    except Failure as failure:
        print(f"FAIL: {failure}")
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
