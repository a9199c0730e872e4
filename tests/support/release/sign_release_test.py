#!/usr/bin/env python3
"""scripts/sign_release.sh refuses what must never be published: a test
build signed with any key but the test key, and a version that does not
come after the previous release (as the programs compare versions).

    sign_release_test.py --test-build FILE
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
SIGN = os.path.join(ROOT, "scripts", "sign_release.sh")
TEST_KEY = os.path.join(ROOT, "tests", "support", "release", "test_release_key.pem")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--test-build", required=True, help="a program built with the test identity")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="pulsator-sign-test-")
    try:
        maker_key = os.path.join(work, "maker.pem")
        subprocess.run(["openssl", "genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256",
                        "-out", maker_key], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        release = os.path.join(work, "release-build")
        with open(release, "wb") as f:
            f.write(b"\x7fELF a release build's bytes")
        test_build = os.path.join(work, "test-build")
        shutil.copy(args.test_build, test_build)
        cases = [
            # what, key, previous, version, file, signed
            ("a test build with the maker's key", maker_key, "1.04", "1.05", test_build, False),
            ("a test build with the maker's key, no previous version named", maker_key, None, "1.05", test_build,
             False),
            ("a test build with the test key", TEST_KEY, None, "1.04", test_build, True),
            ("1.1 after 1.04", maker_key, "1.04", "1.1", release, False),
            ("the previous version again", maker_key, "1.04", "1.04", release, False),
            ("1.4 after 1.04 (the same release)", maker_key, "1.04", "1.4", release, False),
            ("no previous version named", maker_key, None, "1.05", release, False),
            ("1.05 after 1.04", maker_key, "1.04", "1.05", release, True),
            ("1.04.1 after 1.04", maker_key, "1.04", "1.04.1", release, True),
            ("1.10 after 1.9", maker_key, "1.9", "1.10", release, True),
            ("the first release", maker_key, "0", "1.04", release, True),
            # A throwaway key of the tests' own, as the tests sign forgeries.
            ("a test build for the tests", maker_key, "for tests", "1.04", test_build, True),
        ]
        failures = []
        for what, key, previous, version, file, signed in cases:
            if os.path.exists(file + ".sig"):
                os.remove(file + ".sig")
            option = ["--for-tests"] if previous == "for tests" else ["--previous", previous] if previous else []
            command = ["bash", SIGN] + option + [key, version, file]
            run = subprocess.run(command, capture_output=True, text=True)
            made = os.path.exists(file + ".sig")
            if (run.returncode == 0) != signed or made != signed:
                failures.append(f"{what}: exit {run.returncode}, signature {'written' if made else 'absent'}; "
                                f"wanted {'signed' if signed else 'refused'}\n  {run.stderr.strip()}")
            elif not signed and not run.stderr.strip():
                failures.append(f"{what}: refused without saying why")
        for failure in failures:
            print("FAIL", failure)
        return 1 if failures else 0
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
