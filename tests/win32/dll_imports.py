#!/usr/bin/env python3
"""The Windows executables load at their start only DLLs that no file beside
them can stand in for:

    dll_imports.py Pulsator.exe Update.exe

Windows looks for a DLL of the import table in the executable's own folder
first, unless the DLL is a known DLL (the system maps those from System32
only). A DLL put beside the program (a browser's download folder) would be
loaded into it, with the program's rights. So the import table names only
known DLLs and API sets; every other system DLL is delay-loaded, after the
program has limited the search to System32. The file download (urlmon) is
not linked at all. Read from the files (no Windows needed).
"""
import re
import struct
import sys

# HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\KnownDLLs (Windows 10
# and 11), and ntdll, which the system itself maps into every process.
KNOWN_DLLS = {name.lower() + ".dll" for name in """
    advapi32 clbcatq combase comdlg32 coml2 difxapi gdi32 gdiplus imagehlp imm32
    kernel32 msctf msvcrt normaliz nsi ole32 oleaut32 psapi rpcrt4 sechost setupapi
    shcore shell32 shlwapi user32 wldap32 ws2_32 ntdll""".split()}
# What each executable needs beyond them, loaded only after the search is limited.
DELAY_LOADED = {
    "Pulsator.exe": {"bcrypt.dll", "comctl32.dll", "oleacc.dll", "winmm.dll", "wininet.dll"},
    "Update.exe": {"bcrypt.dll", "comctl32.dll", "wininet.dll"},
}
NEVER = {"urlmon.dll"}


class PeFile:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        check(self.data[:2] == b"MZ", f"{path} is no executable")
        pe = struct.unpack_from("<I", self.data, 0x3C)[0]
        check(self.data[pe:pe + 4] == b"PE\0\0", f"{path} has no PE header")
        sections, optional_size = struct.unpack_from("<2xH12xH", self.data, pe + 4)
        optional = pe + 24
        check(struct.unpack_from("<H", self.data, optional)[0] == 0x20B, f"{path} is not 64-bit")
        self.directories = optional + 112  # PE32+: after the fixed fields
        table = optional + optional_size
        # name, size, address, raw size, raw offset
        self.sections = [struct.unpack_from("<8sIIII", self.data, table + 40 * i)
                         for i in range(sections)]

    def offset(self, rva):
        for _, size, address, raw_size, raw in self.sections:
            if address <= rva < address + max(size, raw_size):
                return raw + rva - address
        raise LookupError(f"address {rva:#x} lies in no section")

    def image_size(self):
        return max(address + max(size, raw_size) for _, size, address, raw_size, _ in self.sections)

    def directory(self, index):
        return struct.unpack_from("<II", self.data, self.directories + 8 * index)

    def name_at(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii").lower()

    def dll_name_at(self, rva):
        """The DLL name at that address, or None where none lies."""
        try:
            start = self.offset(rva)
        except LookupError:
            return None
        name = self.data[start:start + 64].split(b"\0", 1)[0]
        return name.decode().lower() if re.fullmatch(rb"[\w.-]+\.dll", name, re.I) else None

    def dll_names(self, index, entry_size, name_field):
        """The DLL names of an import directory: the plain one (1) or the
        delay-load one (13); a zero entry ends it."""
        rva, _ = self.directory(index)
        names = []
        if rva == 0:
            return names
        at = self.offset(rva)
        while any(self.data[at:at + entry_size]):
            names.append(self.name_at(struct.unpack_from("<I", self.data, at + name_field)[0]))
            at += entry_size
        return names

    def imports(self):
        return self.dll_names(1, 20, 12)

    def delay_imports(self):
        """The DLLs of the delay-load descriptors. The GNU linker leaves the
        delay-load directory empty, so the descriptors are looked for where
        they lie: eight words, attributes 1 (addresses relative to the
        image), the DLL's name, its handle, its address and name tables
        inside the image, no bound or unload table, no time stamp."""
        names = set(self.dll_names(13, 32, 4))
        size = self.image_size()
        for name, _, _, raw_size, raw in self.sections:
            if name.startswith(b"/"):  # a long name: the debugging information's
                continue
            for at in range(raw, raw + raw_size - 31, 4):
                attributes, name, handle, iat, int_, bound, unload, stamp = \
                    struct.unpack_from("<8I", self.data, at)
                if (attributes == 1 and bound == unload == stamp == 0
                        and all(0 < rva < size for rva in (name, handle, iat, int_))):
                    dll = self.dll_name_at(name)
                    if dll:
                        names.add(dll)
        return sorted(names)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def only_known_dlls_and_api_sets_are_imported(name, pe):
    planted = [dll for dll in pe.imports()
               if dll not in KNOWN_DLLS and not dll.startswith(("api-ms-win-", "ext-ms-win-"))]
    check(not planted, f"{name} imports {planted}: a file of that name beside it would be loaded")


def the_other_system_dlls_are_delay_loaded(name, pe):
    delayed = set(pe.delay_imports())
    check(delayed == DELAY_LOADED[name], f"{name} delay-loads {sorted(delayed)}, "
          f"not {sorted(DELAY_LOADED[name])}")


def urlmon_is_not_linked(name, pe):
    linked = NEVER & (set(pe.imports()) | set(pe.delay_imports()))
    check(not linked, f"{name} links {sorted(linked)}")


CHECKS = [only_known_dlls_and_api_sets_are_imported, the_other_system_dlls_are_delay_loaded,
          urlmon_is_not_linked]


def main(paths):
    failed = 0
    for path in paths:
        name = path.replace("\\", "/").rsplit("/", 1)[-1]
        pe = PeFile(path)
        print(f"{name}: imports {pe.imports()}, delay-loads {pe.delay_imports()}")
        for test in CHECKS:
            try:
                test(name, pe)
                print(f"  ok   {test.__name__}")
            except Failure as why:
                failed += 1
                print(f"  FAIL {test.__name__}: {why}")
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1:]))
