#!/usr/bin/env python3
"""scripts/check-fakes.py on programs compiled here: a library standing for the
real wrapper, a program with a fake of its calls over a library that uses only
those calls (passes), and one over a library that also uses another function of
the real library (fails, naming it), as a static link would stop there."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(SOURCE_DIR, "scripts", "check-fakes.py")
CXX = shutil.which("c++") or shutil.which("g++")

REAL = """
extern "C" int kv_call(int x) { return x + 1; }
int format_request(int x) { return x * 2; }
"""
FAKE_CALLS_ONLY = 'extern "C" int kv_call(int); int use(int x) { return kv_call(x); }\n'
ALSO_OTHER_CODE = ('extern "C" int kv_call(int); int format_request(int);\n'
                   'int use(int x) { return kv_call(x) + format_request(x); }\n')
PROGRAM = """
struct FakeSdk { static FakeSdk &instance(); };
FakeSdk &FakeSdk::instance() { static FakeSdk sdk; return sdk; }
extern "C" int kv_call(int x) { FakeSdk::instance(); return x; }
int use(int);
int main() { return use(1) == 0; }
"""


@unittest.skipIf(CXX is None, "no C++ compiler")
class CheckFakesTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="check-fakes-")
        self.bin = os.path.join(self.dir, "tests", "bin")
        os.makedirs(self.bin)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def compile(self, name, text, *options):
        source = os.path.join(self.dir, name + ".cpp")
        with open(source, "w") as f:
            f.write(text)
        subprocess.run([CXX, "-fPIC", "-o", os.path.join(self.bin, name), source, *options],
                       check=True, cwd=self.bin)

    def build(self, user):
        self.compile("libkv_sdkwrapper.so", REAL, "-shared")
        self.compile("libuser.so", user, "-shared", "-L.", "-l:libkv_sdkwrapper.so", "-Wl,-rpath," + self.bin)
        self.compile("test_program", PROGRAM, "-L.", "-l:libuser.so", "-l:libkv_sdkwrapper.so",
                     "-Wl,-rpath," + self.bin)

    def run_check(self):
        return subprocess.run([sys.executable, SCRIPT, "--build", self.dir], capture_output=True, text=True)

    def test_a_program_whose_libraries_use_only_the_faked_calls_passes(self):
        self.build(FAKE_CALLS_ONLY)
        out = self.run_check()
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)

    def test_a_program_that_also_takes_other_code_of_the_real_library_fails_naming_it(self):
        self.build(ALSO_OTHER_CODE)
        out = self.run_check()
        self.assertEqual(out.returncode, 1, out.stdout + out.stderr)
        self.assertIn("test_program", out.stdout)
        self.assertIn("format_request(int)", out.stdout)
        self.assertNotIn("kv_call", out.stdout)

    def test_a_folder_without_a_program_holding_the_fake_is_no_pass(self):
        self.compile("libkv_sdkwrapper.so", REAL, "-shared")
        self.assertEqual(self.run_check().returncode, 2)


if __name__ == "__main__":
    unittest.main()
