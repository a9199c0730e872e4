#!/usr/bin/env python3
"""Shoots the main window of the Linux program into a folder, in the looks
the end-to-end suite knows: the design's colours and the two high-contrast
themes, with the left channel switched on (stopped, red hot key) and off
(grey). Two runs of the same build give the same files, byte for byte, so a
change of the renderers can be checked against shots of the code before it.

    screenshots.py --program build/pulsator --probe build/x11_probe OUTDIR
"""
import argparse
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "support", "x11"))
from harness import Session, wait_for  # noqa: E402

F8 = 89  # the key table's row of F8
LOOKS = (("design", None), ("high-contrast", "HighContrast"),
         ("high-contrast-inverse", "HighContrastInverse"))
STATES = (("left-on", {"DisabledLeft": 0, "DisabledRight": 1, "Beep": 0, "ButtonNr": F8}),
          ("left-off", {"DisabledLeft": 1, "DisabledRight": 1, "Beep": 0}))


def shoot(session, out, name):
    program = session.start_program()
    main = session.main_window()
    time.sleep(1.0)  # painted and settled
    target = os.path.join(out, name)
    code, _ = session.run([session.probe_exe, "shot", str(main), target])
    session.run([session.probe_exe, "close", str(main)])
    wait_for(lambda: program.poll() is not None, 10, "the program to end")
    if code != 0:
        raise SystemExit(f"screenshots: no picture of {name}")
    print(f"screenshots: {target}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("out")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    with Session(os.path.abspath(args.program), os.path.abspath(args.probe)) as s:
        for state, values in STATES:
            s.write_settings(values)
            for look, theme in LOOKS:
                if theme:
                    s.env["GTK_THEME"] = theme
                else:
                    s.env.pop("GTK_THEME", None)
                shoot(s, args.out, f"linux-{state}-{look}.ppm")
    return 0


if __name__ == "__main__":
    sys.exit(main())
