#!/usr/bin/env python3
"""The run command and the test command do not undo each other's build: a
folder that both configure gets the same options from both, so one after the
other neither reconfigures nor rebuilds it.

    build_folders.py REPOSITORY

scripts/run.sh and scripts/test.sh run in a scratch copy of the repository's
scripts where CMake and CTest are stand-ins that record what they are asked
(a build makes a stand-in program for run.sh to start), and the scripts they
call are stand-ins too (those they read in, such as the hardening flags,
are the real ones).
"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile

UNDER_TEST = ("run.sh", "test.sh")
# Read into the scripts under test (sourced), so the real ones.
SOURCED = ("hardening_flags.sh",)

RECORDER = """#!/usr/bin/env python3
import os, sys
with open(os.environ["RECORD"], "a") as log:
    log.write(repr((os.path.basename(sys.argv[0]), os.getcwd(), sys.argv[1:])) + "\\n")
args = sys.argv[1:]
if os.path.basename(sys.argv[0]) == "cmake" and args[:1] == ["--build"]:
    program = os.path.join(args[1], "src/platform/linux/pulsator")
    os.makedirs(os.path.dirname(program), exist_ok=True)
    with open(program, "w") as f:
        f.write("#!/bin/sh\\necho \\"started $0\\"\\n")
    os.chmod(program, 0o755)
"""


def executable(path, text):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, stat.S_IRWXU)


def configures(records, script):
    """{folder: options} of each configure step the script made."""
    found = {}
    for tool, cwd, args in records:
        if tool != "cmake" or "-B" not in args:
            continue
        folder = os.path.normpath(os.path.join(cwd, args[args.index("-B") + 1]))
        options = sorted(a for a in args if a.startswith("-D"))
        if found.get(folder, options) != options:
            raise AssertionError(f"{script} configures {folder} twice, differently")
        found[folder] = options
    return found


def run_script(repo, work, script):
    copy = os.path.join(work, script.replace(".sh", ""))
    os.makedirs(os.path.join(copy, "scripts"))
    for name in os.listdir(os.path.join(repo, "scripts")):
        target = os.path.join(copy, "scripts", name)
        if name in UNDER_TEST + SOURCED:
            shutil.copy2(os.path.join(repo, "scripts", name), target)
        else:
            executable(target, "#!/bin/sh\nexit 0\n")
    tools = os.path.join(work, "tools")
    os.makedirs(tools, exist_ok=True)
    for tool in ("cmake", "ctest"):
        executable(os.path.join(tools, tool), RECORDER)
    record = os.path.join(work, script + ".record")
    env = dict(os.environ, PATH=tools + os.pathsep + os.environ["PATH"], RECORD=record,
               DISPLAY=":99")
    result = subprocess.run(["bash", os.path.join(copy, "scripts", script)], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=120)
    if result.returncode != 0:
        raise AssertionError(f"{script} failed (exit {result.returncode}): {result.stdout[-1000:]}")
    with open(record) as f:
        records = [eval(line) for line in f]
    # Compared across the two copies by the folder's place in its copy.
    return {os.path.relpath(folder, copy): options
            for folder, options in configures(records, script).items()}, result.stdout


def main():
    repo = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.getcwd()
    failures = []
    with tempfile.TemporaryDirectory(prefix="pulsator-folders-") as work:
        try:
            run_folders, run_output = run_script(repo, work, "run.sh")
            test_folders, _ = run_script(repo, work, "test.sh")
        except AssertionError as problem:
            print(f"FAIL {problem}")
            return 1
    if not run_folders or not test_folders:
        failures.append(f"a script configured nothing: run.sh {run_folders}, test.sh {test_folders}")
    for folder in sorted(set(run_folders) & set(test_folders)):
        if run_folders[folder] != test_folders[folder]:
            differ = sorted(set(run_folders[folder]) ^ set(test_folders[folder]))
            failures.append(f"{folder}/ is configured differently by run.sh and test.sh: {' '.join(differ)}")
    # run.sh starts the program of the folder it built.
    started = [line for line in run_output.splitlines() if line.startswith("started ")]
    if len(started) != 1 or not any(
            f"/run/{folder}/" in started[0] for folder in run_folders):
        failures.append(f"run.sh did not start the program it built: {started}")
    for failure in failures:
        print(f"FAIL {failure}")
    if not failures:
        print(f"ok run.sh builds in {', '.join(run_folders)}, test.sh in {', '.join(test_folders)}:"
              " no folder with two sets of options")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
