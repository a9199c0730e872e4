#!/usr/bin/env python3
"""The Windows executables carry the hardening their build gives them
(cmake/hardening.cmake):

    pe_hardening.py Pulsator.exe Update.exe

address space randomisation with 64-bit entropy (DYNAMIC_BASE and
HIGH_ENTROPY_VA in the PE header's DLL characteristics), no-execute data
(NX_COMPAT), and the stack protector (MinGW-w64's guard, libssp, linked in:
its report "stack smashing detected"). Read from the files (no Windows needed).
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dll_imports import Failure, PeFile, check  # noqa: E402

CHARACTERISTICS = {"HIGH_ENTROPY_VA": 0x0020, "DYNAMIC_BASE": 0x0040, "NX_COMPAT": 0x0100}


def dll_characteristics(pe):
    pe_offset = struct.unpack_from("<I", pe.data, 0x3C)[0]
    return struct.unpack_from("<H", pe.data, pe_offset + 24 + 70)[0]


def main(paths):
    failed = 0
    for path in paths:
        name = os.path.basename(path)
        pe = PeFile(path)
        flags = dll_characteristics(pe)
        try:
            missing = [what for what, bit in CHARACTERISTICS.items() if not flags & bit]
            check(not missing, f"{name} lacks {' '.join(missing)} (DLL characteristics {flags:#06x})")
            check(b"stack smashing detected" in pe.data, f"{name} has no stack protector (libssp)")
            print(f"ok   {name}: DLL characteristics {flags:#06x}, stack protector linked")
        except Failure as why:
            failed += 1
            print(f"FAIL {why}")
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1:]))
