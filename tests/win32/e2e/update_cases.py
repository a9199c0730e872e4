#!/usr/bin/env python3
"""The online update of the Windows program end to end under Wine, against
an https server of the test's own (tests/support/https/release_server.py),
one case per run:

    update_cases.py --program TEST/Pulsator.exe --next NEXT/Pulsator.exe \\
        --updater TEST/Update.exe --trust-ca e2e_trust_ca.exe --probe e2e_probe.exe \\
        --rects main_window_rects.json CASE --emulator wine
    update_cases.py --list

The programs are the test builds (tests/updater): they trust the test
release key and take the server's address from PULSATOR_TEST_UPDATE_BASE.
The server's certificate authority is made for the case and put into the
root store of the private Wine prefix (e2e_trust_ca.exe), so WinINet checks
the server's certificate as it checks any other; release builds read no
address or authority from the environment. Runs in the prefix and on the
display that scripts/test_windows.sh prepares, like e2e.py.
"""
import argparse
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "support", "x11"))
sys.path.insert(0, os.path.join(ROOT, "tests", "support", "https"))
sys.path.insert(0, HERE)
from harness import TestFailure, check, wait_for  # noqa: E402
from release_server import ReleaseServer, make_test_ca  # noqa: E402
from e2e import BOX, END, REACT, START, TITLE, VERSION, Run, clear_desktop, sign  # noqa: E402

PROGRAM_PATH = "/Pulsatron/Pulsatron.exe"
UPDATER_PATH = "/Update.exe"
NEW_TITLE = TITLE + ".1"
UPDATER_TITLE = "Pulsator Update"  # the updater's progress window and message boxes


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Rig:
    """The case's program folder (a Run), the update server with the
    release on it, and the prefix trusting the server's authority."""

    def __init__(self, run, args):
        self.run, self.args = run, args
        self.root = os.path.join(run.base, "server")
        os.mkdir(self.root)
        ca_dir = os.path.join(run.base, "ca")
        ca, cert, key = make_test_ca(ca_dir)
        # Set-up, not what the case tests: on a loaded machine Wine has been
        # seen to end the helper with 1 before it ran (it printed nothing), so
        # it gets three tries.
        for _ in range(3):
            proc = run.wine(args.trust_ca, os.path.basename(ca), cwd=ca_dir)
            run.ended(proc, START, "the test authority to be added to the prefix's root store")
            if proc.returncode == 0:
                break
        check(proc.returncode == 0, f"e2e_trust_ca failed ({proc.returncode})")
        self.server = ReleaseServer(self.root, cert, key)
        os.environ["PULSATOR_TEST_UPDATE_BASE"] = self.server.base()
        self.old_program = read(os.path.join(run.dir, "Pulsator.exe"))

    def publish(self, path, source, version, key=None):
        target = self.root + path
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(source, target)
        if key:
            subprocess.run(["bash", os.path.join(ROOT, "scripts", "sign_release.sh"), "--for-tests", key, version,
                            target, os.path.basename(path)], check=True, stdout=subprocess.DEVNULL)
        else:
            sign(target, version, os.path.basename(path))

    def publish_release(self, program_key=None):
        self.publish(UPDATER_PATH, self.args.updater, VERSION)
        self.publish(PROGRAM_PATH, self.args.next, VERSION + ".1", program_key)

    def other_key(self):
        key = os.path.join(self.run.base, "other_key.pem")
        subprocess.run(["openssl", "genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256",
                        "-out", key], check=True, stdout=subprocess.DEVNULL)
        return key

    def answered(self):
        return [line.split()[1] for line in self.server.requests()]

    def program(self):
        return os.path.join(self.run.dir, "Pulsator.exe")

    def app_files(self):
        return sorted(f for f in os.listdir(self.run.dir)
                      if f not in ("Pulsator.ini", "wine.log", "clicks.log"))

    def start_and_click(self):
        app = self.run.start_app()
        self.run.wait_title(TITLE, START)
        self.run.click(TITLE, "web_address_label")
        return app

    def ends_for_updater(self, app):
        """Waits for the program to end for the updater. A message box of the
        program's instead (a failed download, a refused file) ends the wait
        with what it says."""
        def ended_or_box():
            if app.poll() is not None:
                return "ended"
            return self.run.window(BOX) and self.box_text(BOX)
        outcome = wait_for(ended_or_box, END, "the program to end for the updater")
        check(outcome == "ended", f"the program did not end for the updater; it says: {outcome!r}")

    def box_text(self, title):
        """The message of the visible box with that title."""
        code, lines = self.run.probe("texts", title)
        return " ".join(lines) if code == 0 else None

    def close(self):
        self.server.stop()
        os.environ.pop("PULSATOR_TEST_UPDATE_BASE", None)


def close_window(run, title):
    """Asks the window with that title to close (a message box: its OK)."""
    check(run.probe("close", title)[0] == 0, f"no window {title!r} to close")
    run.wait_gone(title)


def tidy(run):
    """Closes what the updater and the programs it started left open, so no
    process of the case outlives it."""
    for title in (UPDATER_TITLE, BOX, NEW_TITLE, TITLE):
        while run.window(title):
            run.probe("close", title)
            run.probe("gone", title, "10000")
            if run.window(title):
                break


def expect_old_program_again(rig, text):
    """After a failed update: the old program runs again, unchanged, the
    updater's box says what failed, and no temporary file is left."""
    run = rig.run
    run.wait_title(TITLE, START)
    run.wait_title(UPDATER_TITLE, REACT)
    message = wait_for(lambda: rig.box_text(UPDATER_TITLE), REACT, "the updater's message")
    print(f"the updater says: {message}")
    check(text in message, f"the message does not say {text!r}: {message!r}")
    check("Pulsator was not changed and starts again." in message, f"not said that the old one runs: {message!r}")
    check(read(rig.program()) == rig.old_program, "the program was changed")
    leftovers = [f for f in rig.app_files() if ".new" in f or ".copying" in f]
    check(not leftovers, f"temporary files left: {leftovers}")
    check(not os.path.exists(rig.program() + ".old"), "a backup although nothing was replaced")
    close_window(run, UPDATER_TITLE)
    close_window(run, TITLE)


# --- cases ----------------------------------------------------------------------------------

def case_update_replaces_program(rig):
    """With no updater beside it, a click fetches the signed updater, which
    waits for the program to end, fetches the signed new version, keeps the
    old one as Pulsator.exe.old, puts the new one in place and starts it."""
    rig.publish_release()
    app = rig.start_and_click()
    rig.ends_for_updater(app)
    rig.run.wait_title(NEW_TITLE, START)
    check(read(rig.program()) == read(rig.args.next), "Pulsator.exe is not the new version")
    check(read(rig.program() + ".old") == rig.old_program, "Pulsator.exe.old is not the old program")
    check(read(os.path.join(rig.run.dir, "Update.exe")) == read(rig.args.updater), "another updater ran")
    files = rig.app_files()
    check(files == sorted(["Pulsator.exe", "Pulsator.exe.old", "Update.exe", "Update.exe.sig"]),
          f"files beside the program: {files}")
    check(rig.answered() == [UPDATER_PATH + ".sig", UPDATER_PATH, PROGRAM_PATH + ".sig", PROGRAM_PATH],
          f"requests: {rig.server.requests()}")
    check(rig.run.window(TITLE) is None, "the old version runs as well")
    close_window(rig.run, NEW_TITLE)


def case_update_refuses_bad_signature(rig):
    """A new program signed with another key is not installed: the old
    program runs again and the updater says why."""
    rig.publish_release(program_key=rig.other_key())
    app = rig.start_and_click()
    rig.ends_for_updater(app)
    expect_old_program_again(rig, "is not a signed release of Pulsator: its signature is not the maker's")


def case_update_broken_connection(rig):
    """The connection breaks half-way through the new program: nothing of it
    is left, and the old program runs again."""
    rig.publish_release()
    size = os.path.getsize(rig.root + PROGRAM_PATH)
    rig.server.set_control({"break": {PROGRAM_PATH: size // 2}})
    app = rig.start_and_click()
    rig.ends_for_updater(app)
    expect_old_program_again(rig, f"The download of {rig.server.base()}{PROGRAM_PATH} failed")
    check(f"GET {PROGRAM_PATH} 200-broken-after-{size // 2}" in rig.server.requests(),
          f"the connection was not broken: {rig.server.requests()}")


def case_update_cancelled(rig):
    """Closing the updater's progress window (its Cancel) while the new
    program trickles in stops the download: nothing of it is left, no error
    is shown, and the old program runs again."""
    rig.publish_release()
    rig.server.set_control({"trickle": {PROGRAM_PATH: 0.2}})
    app = rig.start_and_click()
    rig.ends_for_updater(app)
    wait_for(lambda: f"GET {PROGRAM_PATH} 200" in rig.server.requests(), START,
             "the new program's download to begin")
    wait_for(lambda: any(w["class"] == "PulsatorUpdateProgress" for w in rig.run.windows()), REACT,
             "the progress window")
    close_window(rig.run, UPDATER_TITLE)  # the window's close button cancels, as Cancel does
    rig.run.wait_title(TITLE, START)
    wait_for(lambda: not any(".new" in f for f in rig.app_files()), REACT, "the partial files to go")
    check(rig.run.window(UPDATER_TITLE) is None, "a message after a cancel")
    check(read(rig.program()) == rig.old_program, "the program was changed")
    check(not os.path.exists(rig.program() + ".old"), "a backup although nothing was replaced")
    close_window(rig.run, TITLE)


def case_update_quit_during_download(rig):
    """Closing the program while it fetches Update.exe leaves nothing of the
    update beside it: neither the partial updater nor its signature."""
    rig.publish_release()
    rig.server.set_control({"trickle": {UPDATER_PATH: 0.2}})
    app = rig.start_and_click()
    wait_for(lambda: f"GET {UPDATER_PATH} 200" in rig.server.requests(), START, "the updater's download to begin")
    wait_for(lambda: len(rig.app_files()) >= 3, REACT, "the partial updater beside the signature")
    print("files during the download:", rig.app_files())
    close_window(rig.run, TITLE)
    rig.run.ended(app, REACT, "the program to end")
    check(rig.app_files() == ["Pulsator.exe"], f"files left beside the program: {rig.app_files()}")


def case_update_refuses_plain_http(rig):
    """Plain http is refused: by the program for its server's address
    (nothing asked of the server), by the updater for the program's address,
    and as the target of a redirect from https."""
    rig.publish_release()
    run = rig.run
    plain = ReleaseServer(rig.root, control=os.path.join(run.base, "plain-control.json"))
    try:
        os.environ["PULSATOR_TEST_UPDATE_BASE"] = plain.base()
        app = rig.start_and_click()
        run.wait_title(BOX, REACT)
        message = wait_for(lambda: rig.box_text(BOX), REACT, "the program's message")
        check("not secure (https)" in message, f"the message: {message!r}")
        check(plain.requests() == [], f"the program asked the plain server: {plain.requests()}")
        check(rig.app_files() == ["Pulsator.exe"], f"files beside the program: {rig.app_files()}")
        close_window(run, BOX)
        check(app.poll() is None, "the program ended")
        close_window(run, TITLE)
        run.ended(app, REACT, "the program to end")

        # The updater, started as the program starts it, with a plain http
        # address or one that the https server redirects to plain http.
        shutil.copy2(rig.args.updater, os.path.join(run.dir, "Update.exe"))
        rig.server.set_control({"redirect": {PROGRAM_PATH: plain.base() + PROGRAM_PATH}})
        for what, url in (("plain", plain.base() + PROGRAM_PATH),
                          ("redirected", rig.server.base() + PROGRAM_PATH)):
            run.wine("Update.exe", f"[URL]{url}", "[PATH]Pulsator.exe")
            wanted = ("is not secure (https)" if what == "plain"
                      else f"The download of {url} failed: the server redirected to an address that is not https")
            expect_old_program_again(rig, wanted)
            check(plain.requests() == [], f"{what}: the updater asked the plain server: {plain.requests()}")
        check(f"GET {PROGRAM_PATH} 302" in rig.server.requests(), "the https server did not redirect")
    finally:
        plain.stop()


def case_update_refuses_planted_updater(rig):
    """An unsigned Update.exe beside the program (here the probe, which would
    write its command line) is not run: the program says so, fetches the
    signed one, and the update goes on with it."""
    rig.publish_release()
    shutil.copy2(rig.args.probe, os.path.join(rig.run.dir, "Update.exe"))
    app = rig.start_and_click()
    rig.run.wait_title(BOX, REACT)
    message = wait_for(lambda: rig.box_text(BOX), REACT, "the program's message")
    check("Update.exe is not a signed release of Pulsator" in message, f"the message: {message!r}")
    check(rig.server.requests() == [], "fetched before the user was told")
    close_window(rig.run, BOX)
    rig.run.ended(app, END, "the program to end for the fetched updater")
    rig.run.wait_title(NEW_TITLE, START)
    check(not os.path.exists(os.path.join(rig.run.dir, "update_cmdline.txt")), "the planted updater ran")
    check(read(os.path.join(rig.run.dir, "Update.exe")) == read(rig.args.updater),
          "the planted updater is still there")
    close_window(rig.run, NEW_TITLE)


CASES = {name[len("case_"):]: fn for name, fn in globals().items() if name.startswith("case_")}


def main():
    if sys.argv[1:] == ["--list"]:
        print("\n".join(CASES))
        return 0
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the test build of Pulsator.exe")
    parser.add_argument("--next", required=True, help="the test build of Pulsator.exe, a version newer")
    parser.add_argument("--updater", required=True, help="the test build of Update.exe")
    parser.add_argument("--trust-ca", required=True, help="e2e_trust_ca.exe")
    parser.add_argument("--probe", required=True, help="e2e_probe.exe")
    parser.add_argument("--rects", required=True, help="main_window_rects.json")
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--emulator", nargs="+", required=True)
    args = parser.parse_args()
    for var in ("WINEPREFIX", "DISPLAY"):
        if not os.environ.get(var):
            print(f"{var} is not set: run the Windows tests through scripts/test_windows.sh")
            return 1
    for name in ("program", "next", "updater", "trust_ca", "probe", "rects"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    try:
        clear_desktop(args)
        with Run(args, ["Beep=0"], "program") as run:
            rig = Rig(run, args)
            try:
                CASES[args.case](rig)
            except TestFailure:
                print("server:", rig.server.requests())
                print("files:", rig.app_files())
                raise
            finally:
                tidy(run)
                rig.close()
    except TestFailure as failure:
        print(f"FAIL {args.case}: {failure}")
        return 1
    print(f"ok {args.case}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
