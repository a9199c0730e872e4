#!/usr/bin/env python3
"""End-to-end checks of Pulsator.exe as a Windows program, under Wine, run by
scripts/test_windows.sh with DISPLAY and WINEPREFIX set:

- its version resource and manifest, read back through the Windows API
  (GetFileVersionInfoW / VerQueryValueW, FindResourceW);
- the window at 96 and at 144 DPI (the prefix's LogPixels): the client area
  and every child window scale with the DPI, the mouse pictures are drawn at
  the scale, the layout stays the same (screenshots kept with
  PULSATOR_SCREENSHOT_DIR, a Unix folder).

    exe_cases.py BUILD_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support", "x11"))
from harness import TestFailure, wait_for  # noqa: E402

failures = []


def check(condition, what):
    print(("  ok   " if condition else "  FAIL ") + what)
    if not condition:
        failures.append(what)


def find(build, name):
    for root, _, files in os.walk(build):
        if name in files:
            return os.path.join(root, name)
    raise SystemExit(f"exe cases: {name} not built in {build}")


def wine(*args, cwd=None, timeout=60):
    # Output through a file: a wineserver started by the call inherits its
    # standard output and would keep a pipe open long after.
    with tempfile.TemporaryFile() as out:
        code = subprocess.run(["wine", *args], cwd=cwd, stdout=out, stderr=subprocess.DEVNULL,
                              timeout=timeout).returncode
        out.seek(0)
        return code, out.read().decode("utf-8", "replace").replace("\r", "")


def winpath(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def version_resource(reader, exe):
    print("exe cases: version resource and manifest")
    code, out = wine(reader, "version", winpath(exe))
    check(code == 0, "the version resource reads back")
    fields = dict(line.split("=", 1) for line in out.split("\n") if "=" in line and not line.startswith("<"))
    for key, want in (("ProductName", "Pulsator"), ("FileVersion", "1.04"), ("ProductVersion", "1.04"),
                      ("FixedFileVersion", "1.4.0.0"), ("OriginalFilename", "Pulsator.exe")):
        check(fields.get(key) == want, f"{key} is {want!r} ({fields.get(key)!r})")
    check(fields.get("FileDescription", "").startswith("Pulsator"), "a file description")
    manifest = out[out.find("Manifest="):]
    check('level="asInvoker"' in manifest, "the manifest asks for the user's own rights (asInvoker)")
    check("PerMonitorV2" in manifest and "true/pm" in manifest, "the manifest declares per-monitor DPI awareness v2")
    check(manifest.count("<supportedOS") >= 4 and "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}" in manifest,
          "the manifest names Windows 7 to 11")
    check("Microsoft.Windows.Common-Controls" not in manifest, "no common controls 6 (the look stays)")


def set_dpi(dpi):
    # Read by every Wine process as it starts.
    wine("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f")


def window_at(reader, probe, exe, dpi, shots):
    """Starts the program at `dpi`, waits until its window is drawn and
    steady, reads it back, closes it."""
    set_dpi(dpi)
    folder = tempfile.mkdtemp(prefix="pulsator-dpi-")
    try:
        shutil.copy(exe, os.path.join(folder, "Pulsator.exe"))
        with open(os.path.join(folder, "Pulsator.ini"), "w", newline="\r\n") as f:
            f.write("[Settings]\nDisabledLeft=0\nDisabledRight=1\nBeep=0\n")
        app = subprocess.Popen(["wine", "Pulsator.exe"], cwd=folder,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shot = os.path.join(folder, f"window-{dpi}.bmp")
        seen = []

        def steady():
            a = wine(reader, "window", "Pulsator 1.04")
            time.sleep(0.5)
            b = wine(reader, "window", "Pulsator 1.04", winpath(shot))
            seen[:] = [a, b]
            drawn = [l for l in b[1].split("\n") if " drawn " in l]
            return b[0] == 0 and a == b and drawn and all(not l.endswith(" 0 0") for l in drawn) and b[1]

        try:
            out = wait_for(steady, 60, f"the window drawn at {dpi} dpi")
        except TestFailure as failure:
            # What the last two reads saw, and every window on the desktop.
            state = "still running" if app.poll() is None else f"ended with {app.returncode}"
            desktop = wine(probe, "windows")[1]
            app.kill()
            raise TestFailure(f"{failure}; the program {state}; the last two reads: {seen}; "
                              f"the desktop's windows:\n{desktop}") from None
        except BaseException:
            app.kill()
            raise
        if shots:
            shutil.copy(shot, os.path.join(shots, f"window-{dpi}dpi.bmp"))
        wine(reader, "close", "Pulsator 1.04")
        try:
            app.wait(timeout=30)
        except subprocess.TimeoutExpired:
            app.kill()
        return parse_window(out)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def parse_window(out):
    result = {"children": []}
    for line in out.split("\n"):
        parts = line.split()
        if not parts:
            continue
        if parts[0] == "client":
            result["client"] = (int(parts[1]), int(parts[2]))
        elif parts[0] == "dpi":
            result["dpi"] = int(parts[1])
        elif parts[0] == "child":
            child = {"class": parts[1], "rect": tuple(int(v) for v in parts[2:6])}
            if len(parts) > 7 and parts[6] == "drawn":
                child["drawn"] = (int(parts[7]), int(parts[8]))
            result["children"].append(child)
    return result


def scaled(a, b, scale, slack):
    return all(abs(y - x * scale) <= slack for x, y in zip(a, b))


def dpi_scaling(reader, probe, exe):
    print("exe cases: the window at 96 and at 144 dpi")
    shots = os.environ.get("PULSATOR_SCREENSHOT_DIR") if os.path.isdir(
        os.environ.get("PULSATOR_SCREENSHOT_DIR", "")) else None
    code, before = wine("reg", "query", r"HKCU\Control Panel\Desktop", "/v", "LogPixels")
    try:
        at96 = window_at(reader, probe, exe, 96, shots)
        at144 = window_at(reader, probe, exe, 144, shots)
    finally:
        # The prefix as it was for the other tests.
        if code == 0 and "0x" in before:
            set_dpi(int(before.split("0x")[1].split()[0], 16))
        else:
            wine("reg", "delete", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/f")
    print(f"  at  96 dpi: client {at96['client']}")
    print(f"  at 144 dpi: client {at144['client']}")
    check(at96["client"] == (567, 346), f"client area 567x346 at 96 dpi ({at96['client']})")
    check(scaled(at96["client"], at144["client"], 1.5, 1), f"client area ~850x519 at 144 dpi ({at144['client']})")
    kids96, kids144 = at96["children"], at144["children"]
    check([c["class"] for c in kids96] == [c["class"] for c in kids144] and len(kids96) >= 10,
          f"the same {len(kids96)} child windows at both")
    off = [f"{a['class']} {a['rect']} -> {b['rect']}" for a, b in zip(kids96, kids144)
           if not scaled(a["rect"], b["rect"], 1.5, 2)]
    check(not off, "every child window at 1.5 times its place and size" + (f": {off}" if off else ""))
    pictures = [(a, b) for a, b in zip(kids96, kids144) if "drawn" in a]
    check(len(pictures) == 2, "two mouse pictures")
    for a, b in pictures:
        print(f"  mouse picture drawn {a['drawn']} at 96 dpi, {b['drawn']} at 144 dpi")
        check(scaled(a["drawn"], b["drawn"], 1.5, 3), "the mouse picture drawn at 1.5 times its size")


def main():
    build = sys.argv[1]
    exe = find(build, "Pulsator.exe")
    reader = find(build, "e2e_exe_reader.exe")
    probe = find(build, "e2e_probe.exe")
    try:
        version_resource(reader, exe)
        dpi_scaling(reader, probe, exe)
    except TestFailure as failure:
        print(f"exe cases: {failure}")
        return 1
    if failures:
        print(f"exe cases: {len(failures)} failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
