#!/usr/bin/env python3
"""scripts/check-loads.py on ELF files made here: program header tables with
the layouts linkers write (the span mold 1.10 wrote, starting in the gap after
the text segment), and a program compiled here whose span is moved into such a
gap, which the loader then refuses to start."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(SOURCE_DIR, "scripts", "check-loads.py")
PT_LOAD = 1
PT_GNU_RELRO = 0x6474E552
PHDR = "<IIQQQQQQ"
PAGE = os.sysconf("SC_PAGE_SIZE")


def elf64(segments, e_type=3):
    """A little-endian ELF64 header followed by its program headers (type, vaddr, memsz)."""
    phoff, phentsize = 64, struct.calcsize(PHDR)
    header = b"\x7fELF" + bytes([2, 1, 1]) + bytes(9)
    header += struct.pack("<HHIQQQIHHHHHH", e_type, 62, 1, 0, phoff, 0, 0, 64, phentsize,
                          len(segments), 64, 0, 0)
    table = b"".join(struct.pack(PHDR, t, 6, 0, v, v, m, m, PAGE) for t, v, m in segments)
    return header + table


def run(folder):
    return subprocess.run([sys.executable, SCRIPT, folder], capture_output=True, text=True)


class CheckLoadsTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="check-loads-")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def write(self, name, data):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def test_layouts(self):
        # (name, program headers, pages at fault); 4 KiB pages as on x86-64.
        if PAGE != 4096:
            self.skipTest("layouts written for 4 KiB pages")
        cases = [
            # The text segment ends at 0x8fffe, the next LOAD begins at 0x91000,
            # the span starts with .tbss at 0x90ffe: page 0x90000 is unmapped.
            ("mold-tbss-in-gap", [(PT_LOAD, 0, 0x8fffe), (PT_LOAD, 0x91000, 0x3000),
                                  (PT_GNU_RELRO, 0x90ffe, 0x2002)], "0x90000-0x91000"),
            # lld: the span ends on the page boundary past the segment's memsz,
            # on the segment's last, mapped page.
            ("lld-span-to-page-end", [(PT_LOAD, 0, 0x654), (PT_LOAD, 0x10660, 0x180),
                                      (PT_LOAD, 0x207e0, 0x210), (PT_GNU_RELRO, 0x207e0, 0x820)], None),
            # GNU ld: the span ends on a page boundary inside its segment.
            ("bfd", [(PT_LOAD, 0, 0x650), (PT_LOAD, 0x3fdb8, 0x260), (PT_GNU_RELRO, 0x3fdb8, 0x248)], None),
            # A span over two segments that touch leaves no gap.
            ("two-segments", [(PT_LOAD, 0x1000, 0x1000), (PT_LOAD, 0x2000, 0x2000),
                              (PT_GNU_RELRO, 0x1800, 0x2000)], None),
            # A span whose end lies past the last segment.
            ("past-the-end", [(PT_LOAD, 0, 0x1000), (PT_LOAD, 0x1000, 0x800),
                              (PT_GNU_RELRO, 0x1000, 0x3000)], "0x2000-0x4000"),
            # No span, nothing to protect.
            ("no-relro", [(PT_LOAD, 0, 0x1000), (PT_LOAD, 0x5000, 0x100)], None),
        ]
        for name, segments, fault in cases:
            with self.subTest(name):
                for old in os.listdir(self.dir):
                    os.remove(os.path.join(self.dir, old))
                path = self.write(name + ".so", elf64(segments))
                out = run(self.dir)
                if fault:
                    self.assertEqual(out.returncode, 1, out.stdout + out.stderr)
                    self.assertIn("%s: RELRO covers pages no LOAD segment maps (%s)" % (path, fault), out.stdout)
                else:
                    self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
                self.assertIn("check-loads: 0 programs, 1 shared libraries", out.stdout)

    def test_a_program_the_loader_refuses_is_found(self):
        # Segments aligned to 64 KiB leave unmapped pages between them.
        source = self.write("t.c", b"#include <stdio.h>\nstatic __thread int n;\n"
                                   b"int main(void) { printf(\"%d\\n\", ++n); return 0; }\n")
        program = os.path.join(self.dir, "t")
        subprocess.run(["cc", "-o", program, source, "-Wl,-z,relro,-z,now,-z,max-page-size=0x10000"],
                       check=True)
        os.remove(source)
        self.assertEqual(subprocess.run([program], capture_output=True, text=True).stdout, "1\n")
        out = run(self.dir)
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        self.assertIn("check-loads: 1 programs, 0 shared libraries, 0 that cannot load", out.stdout)

        # Start the span two bytes before the page of its segment, where mold
        # 1.10 put .tbss, keeping its end.
        with open(program, "rb") as f:
            data = bytearray(f.read())
        phoff, = struct.unpack_from("<Q", data, 32)
        phentsize, phnum = struct.unpack_from("<HH", data, 54)
        headers = [(phoff + i * phentsize, struct.unpack_from(PHDR, data, phoff + i * phentsize))
                   for i in range(phnum)]
        at, relro = next((o, h) for o, h in headers if h[0] == PT_GNU_RELRO)
        start = relro[3] // PAGE * PAGE - 2
        ends = [h[3] + h[6] for _, h in headers if h[0] == PT_LOAD and h[3] < relro[3]]
        self.assertLess(max(ends), start // PAGE * PAGE, "no unmapped page before the span")
        moved = list(relro)
        moved[3] = moved[4] = start
        moved[6] = relro[3] + relro[6] - start
        struct.pack_into(PHDR, data, at, *moved)
        with open(program, "wb") as f:
            f.write(data)

        started = subprocess.run([program], capture_output=True, text=True)
        self.assertNotEqual(started.returncode, 0)
        self.assertIn("cannot apply additional memory protection after relocation", started.stderr)
        out = run(self.dir)
        self.assertEqual(out.returncode, 1, out.stdout + out.stderr)
        fault = "0x%x-0x%x" % (start // PAGE * PAGE, start // PAGE * PAGE + PAGE)
        self.assertIn("%s: RELRO covers pages no LOAD segment maps (%s): it cannot load" % (program, fault),
                      out.stdout)

    def test_a_folder_without_programs_fails(self):
        self.write("notes.txt", b"no ELF here\n")
        self.write("object.o", elf64([], e_type=1))
        self.write("relocatable", elf64([], e_type=1))
        out = run(self.dir)
        self.assertEqual(out.returncode, 2, out.stdout + out.stderr)


if __name__ == "__main__":
    unittest.main()
