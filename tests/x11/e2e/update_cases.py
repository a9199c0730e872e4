#!/usr/bin/env python3
"""The online update end to end under a private Xvfb, against an https
server of the test's own (tests/support/https/release_server.py) whose
certificate authority is made for the run and trusted only by the test
builds of the program and the updater (PULSATOR_TEST_CA_FILE).

    update_cases.py --program P --next N --updater U --probe X \
        --program-path /Pulsatron/pulsator-linux-x86_64 \
        --updater-path /pulsator-update-linux-x86_64 --version 1.04 CASE
    update_cases.py --installed /usr/bin/pulsator --probe X installed_opens_page

P, N and U are the test builds of the program (version V), of the program a
version newer (V.1) and of the updater; the server publishes U and N with
signatures made by scripts/sign_release.sh with the test key.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "support", "x11"))
sys.path.insert(0, os.path.join(ROOT, "tests", "support", "https"))
from harness import ClickProbe, Session, TestFailure, check, wait_for  # noqa: E402
from release_server import ReleaseServer, make_test_ca  # noqa: E402

SIGN = os.path.join(ROOT, "scripts", "sign_release.sh")
TEST_KEY = os.path.join(ROOT, "tests", "support", "release", "test_release_key.pem")
WEB_ADDRESS = (30, 334)  # the web-address label in the window's client area
F8 = 89  # its row in the key table
OLD_WINDOW = r"^Pulsator 1\.04$"
BOX = r"^Pulsator Autofire$"  # the tool's message boxes
UPDATER_WINDOW = r"^Pulsator Update$"  # the updater's progress window and boxes
UPDATER_FILE = "pulsator-update"


def settings(**values):
    base = {"DisabledLeft": 1, "DisabledRight": 1, "Beep": 0}
    base.update(values)
    return base


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Rig:
    """The session's program folder, the update server with the release on
    it, and the test builds pointed at it."""

    def __init__(self, s, args):
        self.s, self.args = s, args
        self.root = os.path.join(s.dir, "server")
        os.mkdir(self.root)
        self.ca, cert, key = make_test_ca(os.path.join(s.dir, "ca"))
        self.server = ReleaseServer(self.root, cert, key)
        s.env["PULSATOR_TEST_UPDATE_BASE"] = self.server.base()
        s.env["PULSATOR_TEST_CA_FILE"] = self.ca
        self.old_program = read(s.program)

    def publish(self, path, source, version, key=TEST_KEY):
        target = self.root + path
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(source, target)
        subprocess.run(["bash", SIGN, "--for-tests", key, version, target, os.path.basename(path)], check=True,
                       stdout=subprocess.DEVNULL)

    def publish_release(self, program_key=TEST_KEY):
        self.publish(self.args.updater_path, self.args.updater, self.args.version)
        self.publish(self.args.program_path, self.args.next, self.args.version + ".1", program_key)

    def other_key(self):
        key = os.path.join(self.s.dir, "other_key.pem")
        subprocess.run(["openssl", "genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256",
                        "-out", key], check=True, stdout=subprocess.DEVNULL)
        return key

    def answered(self):
        """The paths the server answered, in order."""
        return [line.split()[1] for line in self.server.requests()]

    def app_files(self):
        return sorted(f for f in os.listdir(self.s.app_dir) if f != "pulsator.ini")

    def start_and_click(self, **values):
        self.s.write_settings(settings(**values))
        tool = self.s.start_program()
        main = self.s.main_window()
        x0, y0 = self.s.geometry(main)
        self.s.click_at(x0 + WEB_ADDRESS[0], y0 + WEB_ADDRESS[1])
        return tool, main

    def close(self):
        self.server.stop()


def errors(s):
    """What the processes of the session (the updater among them) wrote to stderr."""
    text = ""
    for name in sorted(os.listdir(s.dir)):
        if name.startswith("stderr-"):
            with open(os.path.join(s.dir, name), errors="replace") as f:
                text += f.read()
    return text


def end_leftovers(s):
    """Ends, by their ids, the programs the updater started from the session's folder."""
    for pid in os.listdir("/proc"):
        if not pid.isdigit() or int(pid) == os.getpid():
            continue
        try:
            exe = os.readlink(f"/proc/{pid}/exe")
        except OSError:
            continue
        if exe.startswith(s.dir + "/"):
            try:
                os.kill(int(pid), signal.SIGTERM)
            except ProcessLookupError:
                pass


def expect_old_program_again(s, rig, text):
    """After a failed update: the updater's box says what failed, the old
    program runs again, unchanged, and no temporary file is left."""
    wait_for(lambda: s.find_window(OLD_WINDOW), 60, "the old program to run again")
    wait_for(lambda: text in errors(s), 30, f"the updater's message ({text})")
    wait_for(lambda: s.find_window(UPDATER_WINDOW), 10, "the updater's message box")
    check("Pulsator was not changed and starts again." in errors(s), "the message does not say the old one runs")
    check(read(s.program) == rig.old_program, "the program was changed")
    leftovers = [f for f in rig.app_files() if ".new" in f or ".part" in f or ".copying" in f]
    check(not leftovers, f"temporary files left: {leftovers}")
    check(not os.path.exists(s.program + ".old"), "a backup although nothing was replaced")


# --- cases ----------------------------------------------------------------------------------

def case_update_replaces_program(s, rig):
    """With no updater beside it, a click fetches the signed updater, which
    waits for the tool to end, fetches the signed new version, keeps the old
    one as pulsator.old, puts the new one in place and starts it."""
    rig.publish_release()
    tool, _ = rig.start_and_click()
    wait_for(lambda: tool.poll() is not None, 30, "the tool to end for the updater")
    check(tool.returncode == 0, f"the tool's exit code {tool.returncode}")
    wait_for(lambda: s.find_window(r"^Pulsator 1\.04\.1$"), 60, "the new version's window")
    check(read(s.program) == read(rig.args.next), "the program is not the new version")
    check(os.access(s.program, os.X_OK), "the new program is not executable")
    check(read(s.program + ".old") == rig.old_program, "pulsator.old is not the old program")
    check(read(os.path.join(s.app_dir, UPDATER_FILE)) == read(rig.args.updater), "another updater ran")
    files = rig.app_files()
    check(files == sorted(["pulsator", "pulsator.old", UPDATER_FILE, UPDATER_FILE + ".sig"]),
          f"files beside the program: {files}")
    u, p = rig.args.updater_path, rig.args.program_path
    check(rig.answered() == [u + ".sig", u, p + ".sig", p], f"requests: {rig.server.requests()}")
    check(all(line.endswith(" 200") for line in rig.server.requests()), f"answers: {rig.server.requests()}")
    check(not s.find_window(OLD_WINDOW), "the old version runs as well")


def case_update_refuses_bad_signature(s, rig):
    """A new program signed with another key is not installed: the updater
    says so, deletes it and starts the old program again."""
    rig.publish_release(program_key=rig.other_key())
    tool, _ = rig.start_and_click()
    wait_for(lambda: tool.poll() is not None, 30, "the tool to end for the updater")
    expect_old_program_again(s, rig, "is not a signed release of Pulsator: its signature is not the maker's")


def case_update_broken_connection(s, rig):
    """The connection breaks half-way through the new program: nothing of it
    is left, and the old program runs again."""
    rig.publish_release()
    size = os.path.getsize(rig.root + rig.args.program_path)
    rig.server.set_control({"break": {rig.args.program_path: size // 2}})
    tool, _ = rig.start_and_click()
    wait_for(lambda: tool.poll() is not None, 30, "the tool to end for the updater")
    expect_old_program_again(s, rig, f"The download of {rig.server.base()}{rig.args.program_path} failed")
    check(f"GET {rig.args.program_path} 200-broken-after-{size // 2}" in rig.server.requests(),
          f"the connection was not broken: {rig.server.requests()}")


def case_update_cancelled(s, rig):
    """Cancel in the updater's progress window while the new program trickles
    in: the download stops, nothing of it is left, no error is shown, and the
    old program runs again."""
    rig.publish_release()
    rig.server.set_control({"trickle": {rig.args.program_path: 0.2}})
    tool, _ = rig.start_and_click()
    wait_for(lambda: tool.poll() is not None, 30, "the tool to end for the updater")
    wait_for(lambda: f"GET {rig.args.program_path} 200" in rig.server.requests(), 60,
             "the new program's download to begin")
    progress = wait_for(lambda: s.find_window(UPDATER_WINDOW), 20, "the progress window")
    s.focus(progress)
    s.key("Escape")
    wait_for(lambda: s.find_window(OLD_WINDOW), 60, "the old program to run again")
    wait_for(lambda: s.find_window(UPDATER_WINDOW) is None, 20, "the progress window to close")
    wait_for(lambda: not any(".new" in f for f in rig.app_files()), 10, "the partial files to go")
    check(read(s.program) == rig.old_program, "the program was changed")
    check(not os.path.exists(s.program + ".old"), "a backup although nothing was replaced")
    check("failed" not in errors(s), f"an error was reported for a cancel: {errors(s)}")


def case_update_refuses_plain_http(s, rig):
    """Plain http is refused: by the tool for its server address (nothing
    asked of the server), by the updater for the program's address, and as
    the target of a redirect from https."""
    rig.publish_release()
    plain = ReleaseServer(rig.root, control=os.path.join(s.dir, "plain-control.json"))
    try:
        s.env["PULSATOR_TEST_UPDATE_BASE"] = plain.base()
        tool, _ = rig.start_and_click()
        box = wait_for(lambda: s.find_window(BOX), 20, "the tool's message")
        check(plain.requests() == [], f"the tool asked the plain server: {plain.requests()}")
        check(rig.app_files() == ["pulsator"], f"files beside the program: {rig.app_files()}")
        s.focus(box)
        s.key("Return")
        wait_for(lambda: s.find_window(BOX) is None, 10, "the box to close")
        check(tool.poll() is None, "the tool ended")
        s.run([s.probe_exe, "close", str(s.main_window())])
        wait_for(lambda: tool.poll() is not None, 10, "the tool to end")

        # The updater, started as the tool starts it, with a plain http address
        # or one that the https server redirects to plain http.
        updater = os.path.join(s.app_dir, UPDATER_FILE)
        shutil.copy2(rig.args.updater, updater)
        rig.server.set_control({"redirect": {rig.args.program_path: plain.base() + rig.args.program_path}})
        for what, url in (("plain", plain.base() + rig.args.program_path),
                          ("redirected", rig.server.base() + rig.args.program_path)):
            s.spawn([updater, "[URL]" + url, "[PATH]pulsator"], cwd=s.app_dir)
            wanted = "is not secure (https)" if what == "plain" else f"The download of {url} failed"
            expect_old_program_again(s, rig, wanted)
            check(plain.requests() == [], f"{what}: the updater asked the plain server: {plain.requests()}")
            end_leftovers(s)
            wait_for(lambda: s.find_window(OLD_WINDOW) is None and s.find_window(UPDATER_WINDOW) is None, 10,
                     "the old program and the box to close")
        check(f"GET {rig.args.program_path} 302" in rig.server.requests(), "the https server did not redirect")
    finally:
        plain.stop()


def signed_script(rig, log, version):
    """A stand-in updater that writes its working folder and its arguments."""
    path = os.path.join(rig.s.app_dir, UPDATER_FILE)
    with open(path, "w") as f:
        f.write(f"#!/bin/sh\npwd > '{log}'\necho \"$@\" >> '{log}'\n")
    os.chmod(path, 0o755)
    if version:
        subprocess.run(["bash", SIGN, TEST_KEY, version, path, os.path.basename(rig.args.updater_path)],
                       check=True, stdout=subprocess.DEVNULL)


def case_update_starts_signed_updater(s, rig):
    """A signed updater beside the program starts at once, in the program's
    folder, with the program's address and file name, and the tool ends."""
    log = os.path.join(s.dir, "updater-args")
    signed_script(rig, log, rig.args.version)
    tool, _ = rig.start_and_click()
    wait_for(lambda: tool.poll() is not None, 20, "the tool to end")
    check(tool.returncode == 0, f"exit code {tool.returncode}")
    wait_for(lambda: os.path.exists(log) and len(open(log).read().splitlines()) == 2, 10, "the updater to run")
    folder, args = open(log).read().splitlines()
    check(folder == s.app_dir, f"the updater ran in {folder}")
    check(args.split() == ["[URL]" + rig.server.base() + rig.args.program_path, "[PATH]pulsator"],
          f"updater arguments: {args}")
    check(rig.server.requests() == [], f"something was downloaded: {rig.server.requests()}")


def case_update_refuses_planted_updater(s, rig):
    """An unsigned updater beside the program is not run: the tool says so,
    fetches the signed one, and the update goes on with it."""
    rig.publish_release()
    log = os.path.join(s.dir, "planted-ran")
    signed_script(rig, log, None)
    tool, _ = rig.start_and_click()
    box = wait_for(lambda: s.find_window(BOX), 20, "the tool's message about the planted updater")
    check(rig.server.requests() == [], "fetched before the user was told")
    s.focus(box)
    s.key("Return")
    wait_for(lambda: tool.poll() is not None, 30, "the tool to end for the fetched updater")
    wait_for(lambda: s.find_window(r"^Pulsator 1\.04\.1$"), 60, "the new version's window")
    check(not os.path.exists(log), "the planted updater ran")
    check(read(os.path.join(s.app_dir, UPDATER_FILE)) == read(rig.args.updater), "the planted updater is still there")


def case_update_download_fails(s, rig):
    """While the updater's download waits for a slow server the window works
    on: a hot key starts the left channel and it clicks. When the download
    fails, the error box shows, nothing is left behind and the tool runs on."""
    u = rig.args.updater_path
    rig.server.set_control({"stall": {u + ".sig": 6}})  # and then: not found
    tool, main = rig.start_and_click(DisabledLeft=0, ButtonNr=F8, IntervalLeft=50, LeftButtonHold=0)
    probe = ClickProbe(s)
    s.move_pointer(*probe.center)
    s.key("F8")
    wait_for(lambda: len(probe.presses(1)) >= 10, 5, "clicks while the download runs")
    check(rig.server.requests() == [] and s.find_window(BOX) is None, "the download ended already")
    s.key("F8")
    box = wait_for(lambda: s.find_window(BOX), 30, "the download error box")
    check(rig.answered() == [u + ".sig"], f"requests: {rig.server.requests()}")
    check(rig.app_files() == ["pulsator"], f"files left beside the program: {rig.app_files()}")
    s.focus(box)
    s.key("Return")
    wait_for(lambda: s.find_window(BOX) is None, 5, "the box to close")
    check(tool.poll() is None, "the tool ended")
    check(s.buttons_down() == 0, "a button is still down")


def case_update_quit_during_download(s, rig):
    """Ending the tool while it fetches the updater (closing its window, a
    SIGTERM) leaves nothing of the update beside the program: neither the
    partial updater nor the signature fetched for it."""
    rig.publish_release()
    u = rig.args.updater_path
    rig.server.set_control({"trickle": {u: 0.2}})
    ways = (("closing the window", lambda tool, main: s.run([s.probe_exe, "close", str(main)])),
            ("SIGTERM", lambda tool, main: tool.terminate()))
    for number, (way, end) in enumerate(ways, 1):
        tool, main = rig.start_and_click()
        wait_for(lambda: rig.server.requests().count(f"GET {u} 200") == number, 30,
                 f"{way}: the updater's download to begin")
        wait_for(lambda: any(".part" in f for f in rig.app_files()), 10, f"{way}: the partial updater")
        end(tool, main)
        wait_for(lambda: tool.poll() is not None, 10, f"{way}: the tool to end")
        check(rig.app_files() == ["pulsator"], f"{way}: files left beside the program: {rig.app_files()}")


def case_installed_opens_page(s, args):
    """The program installed by the package does not update itself: the
    label opens the maker's page in the browser (here a stand-in xdg-open)
    and a box says why; nothing is fetched or written beside the program."""
    program = args.installed
    check(program and os.path.isabs(program), "--installed PATH is needed")
    folder = os.path.dirname(program)
    before = sorted(os.listdir(folder))
    opened = os.path.join(s.dir, "opened")
    bin_dir = os.path.join(s.dir, "bin")
    os.mkdir(bin_dir)
    with open(os.path.join(bin_dir, "xdg-open"), "w") as f:
        f.write(f"#!/bin/sh\necho \"$@\" >> '{opened}'\n")
    os.chmod(os.path.join(bin_dir, "xdg-open"), 0o755)
    s.env["PATH"] = bin_dir + ":" + s.env.get("PATH", "/usr/bin:/bin")
    s.env["HOME"] = os.path.join(s.dir, "home")
    s.env.pop("XDG_CONFIG_HOME", None)
    os.mkdir(s.env["HOME"])
    tool = s.spawn([program], cwd=s.dir)
    main = s.main_window()
    x0, y0 = s.geometry(main)
    s.click_at(x0 + WEB_ADDRESS[0], y0 + WEB_ADDRESS[1])
    box = wait_for(lambda: s.find_window(BOX), 20, "the box about the package manager")
    wait_for(lambda: os.path.exists(opened), 10, "the browser to be asked")
    check(open(opened).read().split() == ["https://www.pulsator.example/"], f"opened: {open(opened).read()!r}")
    s.focus(box)
    s.key("Return")
    wait_for(lambda: s.find_window(BOX) is None, 5, "the box to close")
    check(tool.poll() is None, "the program ended")
    check(sorted(os.listdir(folder)) == before, "files were added beside the installed program")
    s.run([s.probe_exe, "close", str(main)])
    wait_for(lambda: tool.poll() is not None, 10, "the program to end")


CASES = {name[len("case_"):]: fn for name, fn in globals().items() if name.startswith("case_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", help="the test build of the program")
    parser.add_argument("--next", help="the test build of the program, a version newer")
    parser.add_argument("--updater", help="the test build of the updater")
    parser.add_argument("--probe", required=True)
    parser.add_argument("--program-path", help="the program's path on the server")
    parser.add_argument("--updater-path", help="the updater's path on the server")
    parser.add_argument("--version", help="the test builds' version")
    parser.add_argument("--installed", help="the program as the package installed it")
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    for name in ("program", "next", "updater", "installed"):
        if getattr(args, name):
            setattr(args, name, os.path.abspath(getattr(args, name)))
    with Session(args.program or args.installed, os.path.abspath(args.probe)) as s:
        rig = None
        try:
            if args.case == "installed_opens_page":
                CASES[args.case](s, args)
            else:
                rig = Rig(s, args)
                CASES[args.case](s, rig)
        except TestFailure as failure:
            print(f"FAIL {args.case}: {failure}")
            print(s.diagnostics())
            if rig:
                print("server:", rig.server.requests())
            return 1
        finally:
            end_leftovers(s)
            if rig:
                rig.close()
    print(f"ok {args.case}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
