#!/usr/bin/env python3
"""Checks that every program and shared library in the given folders can load.

    scripts/check-loads.py [folder ...]     (default: build/)

After relocating an ELF file the loader makes its read-only-after-relocation
span (PT_GNU_RELRO) read-only: it calls mprotect on the pages from the span's
start, rounded down, to its end, rounded down. A page there that no PT_LOAD
segment maps makes mprotect fail and the program stops before main ("cannot
apply additional memory protection after relocation"). Linkers that count
.tbss into that span (mold before 2.4) produce such files depending only on
their sizes, so every file is checked, not a sample.

Prints each file that would fail with the pages at fault; exits 1 when there
is one, 2 when the folders hold no program or library at all.
"""
import os
import struct
import sys

PT_LOAD = 1
PT_INTERP = 3
PT_GNU_RELRO = 0x6474E552
ET_EXEC = 2
ET_DYN = 3


def program_headers(path):
    """(e_type, [(p_type, p_vaddr, p_memsz)]) of an ELF file, or None for any other file."""
    try:
        with open(path, "rb") as f:
            ident = f.read(64)
            if len(ident) < 52 or ident[:4] != b"\x7fELF":
                return None
            end = "<" if ident[5] == 1 else ">"
            if ident[4] == 2:
                e_type, = struct.unpack_from(end + "H", ident, 16)
                phoff, = struct.unpack_from(end + "Q", ident, 32)
                phentsize, phnum = struct.unpack_from(end + "HH", ident, 54)
                form, fields = end + "IIQQQQQQ", (0, 3, 6)
            elif ident[4] == 1:
                e_type, = struct.unpack_from(end + "H", ident, 16)
                phoff, = struct.unpack_from(end + "I", ident, 28)
                phentsize, phnum = struct.unpack_from(end + "HH", ident, 42)
                form, fields = end + "IIIIIIII", (0, 2, 5)
            else:
                return None
            if e_type not in (ET_EXEC, ET_DYN) or phentsize < struct.calcsize(form):
                return None
            f.seek(phoff)
            table = f.read(phentsize * phnum)
    except OSError:
        return None
    headers = []
    for i in range(phnum):
        if (i + 1) * phentsize > len(table):
            break
        entry = struct.unpack_from(form, table, i * phentsize)
        headers.append(tuple(entry[k] for k in fields))
    return e_type, headers


def relro_faults(headers, page):
    """The pages of each RELRO span that mprotect would meet unmapped, as (start, end) ranges."""
    mapped = []
    for p_type, vaddr, memsz in headers:
        if p_type == PT_LOAD and memsz:
            mapped.append((vaddr // page * page, -(-(vaddr + memsz) // page) * page))
    mapped.sort()
    faults = []
    for p_type, vaddr, memsz in headers:
        if p_type != PT_GNU_RELRO:
            continue
        start = vaddr // page * page
        end = (vaddr + memsz) // page * page
        at = start
        for low, high in mapped:
            if at >= end:
                break
            if high <= at:
                continue
            if low > at:
                faults.append((at, min(low, end)))
            at = max(at, high)
        if at < end:
            faults.append((at, end))
    return faults


def elf_files(folders):
    for folder in folders:
        for root, dirs, files in os.walk(folder):
            dirs.sort()
            for name in sorted(files):
                if name.endswith((".o", ".a", ".obj", ".gch", ".pch")):
                    continue
                path = os.path.join(root, name)
                # A library's version links name the file itself once.
                if os.path.islink(path) or not os.path.isfile(path):
                    continue
                yield path


def main(argv):
    folders = argv[1:] or ["build"]
    page = os.sysconf("SC_PAGE_SIZE")
    programs = libraries = 0
    bad = 0
    for path in elf_files(folders):
        parsed = program_headers(path)
        if parsed is None:
            continue
        e_type, headers = parsed
        # A position-independent program is ET_DYN as well: it has an interpreter.
        if e_type == ET_EXEC or any(h[0] == PT_INTERP for h in headers):
            programs += 1
        else:
            libraries += 1
        faults = relro_faults(headers, page)
        if faults:
            bad += 1
            spans = ", ".join("0x%x-0x%x" % f for f in faults)
            print("%s: RELRO covers pages no LOAD segment maps (%s): it cannot load" % (path, spans))
    print("check-loads: %d programs, %d shared libraries, %d that cannot load" % (programs, libraries, bad))
    if programs + libraries == 0:
        print("check-loads: no program or library in %s" % " ".join(folders), file=sys.stderr)
        return 2
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
