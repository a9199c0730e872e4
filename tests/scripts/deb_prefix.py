#!/usr/bin/env python3
"""A Debian package made by CPack from a build (what `cmake --build BUILD
--target package` runs) is a correct one or none: it installs under /usr
only, never /usr/local, or it is refused with a message that says how to
make one.

    deb_prefix.py CPACK CPACK_CONFIG
    deb_prefix.py --default-prefix CMAKE CPACK SOURCE

CPACK_CONFIG is a build's CPackConfig.cmake: one configured for /usr (the
test command's build) or for another prefix. --default-prefix configures a
scratch build of SOURCE as a plain `cmake -S SOURCE -B DIR` would (the
default prefix, /usr/local; nothing is built) and requires the refusal.
"""
import glob
import os
import re
import subprocess
import sys
import tempfile


def main():
    if sys.argv[1] == "--default-prefix":
        cmake, cpack, source = sys.argv[2:5]
        with tempfile.TemporaryDirectory(prefix="pulsator-default-build-") as build:
            subprocess.run([cmake, "-S", source, "-B", build, "-DPULSATOR_TESTS=OFF",
                            "-DPULSATOR_BENCH=OFF"], stdout=subprocess.DEVNULL, check=True,
                           timeout=600)
            return check(cpack, os.path.join(build, "CPackConfig.cmake"), must_refuse=True)
    return check(sys.argv[1], os.path.abspath(sys.argv[2]), must_refuse=False)


def check(cpack, config, must_refuse):
    with open(os.path.join(os.path.dirname(config), "CMakeCache.txt")) as f:
        prefix = re.search(r"^CMAKE_INSTALL_PREFIX:PATH=(.*)$", f.read(), re.MULTILINE)
    print(f"the build is configured for {prefix.group(1) if prefix else 'an unknown prefix'}")
    failures = []
    with tempfile.TemporaryDirectory(prefix="pulsator-deb-") as out:
        run = subprocess.run([cpack, "-G", "DEB", "--config", config, "-B", out], cwd=out,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                             timeout=1200)
        debs = glob.glob(os.path.join(out, "*.deb"))
        if run.returncode != 0:
            message = " ".join(run.stdout.split())
            if debs:
                failures.append(f"refused, yet left {debs}")
            for needed in ("No Debian package from this build", "/usr", "scripts/package.sh",
                           "-DCMAKE_INSTALL_PREFIX=/usr"):
                if needed not in message:
                    failures.append(f"the refusal does not say {needed!r}: {message[-1500:]}")
            if not failures:
                print(f"ok refused: {message[message.find('No Debian'):][:300]}")
        elif must_refuse:
            failures.append(f"a build for the default prefix was packaged: {debs}")
        elif len(debs) != 1:
            failures.append(f"cpack made {len(debs)} packages: {run.stdout[-1500:]}")
        else:
            listing = subprocess.run(["dpkg-deb", "--contents", debs[0]], stdout=subprocess.PIPE,
                                     text=True, check=True).stdout
            paths = [line.split()[5] for line in listing.splitlines() if line.strip()]
            outside = [p for p in paths if p not in ("./", "./usr/") and not p.startswith("./usr/")]
            local = [p for p in paths if p.startswith("./usr/local")]
            if not paths:
                failures.append("the package lists no files")
            if outside or local:
                failures.append(f"paths outside /usr or under /usr/local: {(outside + local)[:10]}")
            if "./usr/bin/pulsator" not in paths:
                failures.append("no ./usr/bin/pulsator in the package")
            if not failures:
                print(f"ok {os.path.basename(debs[0])}: {len(paths)} paths, all under /usr, none under /usr/local")
    for failure in failures:
        print(f"FAIL {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
