#!/usr/bin/env python3
"""scripts/reach.py on a small build folder made here: a client linking one
library, a library the client does not link and a test program, compiled as
the Debug build compiles (-O0, position-independent), so each kind the script
tells has a function of its own."""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(SOURCE_DIR, "scripts", "reach.py")

SOURCES = {
    "env.h": """
        struct Env {
            static void setSource(int (*f)());
            static int value();
            static void setUsed(int);
            static void setOnlyOther(int);
            static void setNothing(int);
            static void setCalledInFile(int);
            static int countDown(int n);
            void setInline(int v) { x = v; }
            int x = 0;
        };
        struct Shape {
            virtual ~Shape();
            virtual void setColour(int);
        };
    """,
    "lib/lib.cpp": """
        #include "../env.h"
        static int (*g)() = nullptr;
        static int s = 0;
        void Env::setSource(int (*f)()) { g = f; }
        void Env::setCalledInFile(int v) { s = v; }
        int Env::value() { setCalledInFile(1); return g ? g() : 0; }
        void Env::setUsed(int v) { s = v; }
        void Env::setOnlyOther(int v) { s = v; }
        void Env::setNothing(int v) { s = v; }
        int Env::countDown(int n) { return n ? countDown(n - 1) : 0; }
        Shape::~Shape() {}
        void Shape::setColour(int v) { s = v; }
        Shape *makeShape() { return new Shape; }
    """,
    "app/main.cpp": """
        #include "../env.h"
        Shape *makeShape();
        int main() { Env::setUsed(1); delete makeShape(); return Env::value(); }
    """,
    "other/other.cpp": """
        #include "../env.h"
        void otherWork() { Env::setOnlyOther(2); }
    """,
    "tests/x/t.cpp": """
        #include "../../env.h"
        int answer() { return 42; }
        int testMain() {
            Env::setSource(&answer);
            Env::setOnlyOther(3);
            Env e;
            e.setInline(3);
            return e.x;
        }
    """,
}

OBJECTS = {
    "lib/lib.cpp": "lib/CMakeFiles/kv_lib.dir/lib.cpp.o",
    "app/main.cpp": "app/CMakeFiles/client.dir/main.cpp.o",
    "other/other.cpp": "other/CMakeFiles/kv_other.dir/other.cpp.o",
    "tests/x/t.cpp": "tests/x/CMakeFiles/test_x.dir/t.cpp.o",
}

NINJA = """
    build bin/client: CXX_EXECUTABLE_LINKER__client_Debug app/CMakeFiles/client.dir/main.cpp.o | bin/libkv_lib.so
      LINK_LIBRARIES = -Wl,-rpath,/somewhere  bin/libkv_lib.so  /usr/lib/libz.so
    build bin/libkv_lib.so: CXX_SHARED_LIBRARY_LINKER__kv_lib_Debug lib/CMakeFiles/kv_lib.dir/lib.cpp.o
      LINK_LIBRARIES =
    build bin/libkv_other.so: CXX_SHARED_LIBRARY_LINKER__kv_other_Debug other/CMakeFiles/kv_other.dir/other.cpp.o $
        | bin/libkv_lib.so
      LINK_LIBRARIES = bin/libkv_lib.so
    build tests/bin/test_x: CXX_EXECUTABLE_LINKER__test_x_Debug tests/x/CMakeFiles/test_x.dir/t.cpp.o || bin/libkv_lib.so
      LINK_LIBRARIES = bin/libkv_lib.so  bin/libkv_other.so
"""


class ReachScript(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.build = cls.tmp.name
        src = os.path.join(cls.build, "src")
        for name, text in SOURCES.items():
            path = os.path.join(src, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(textwrap.dedent(text))
        for name, obj in OBJECTS.items():
            out = os.path.join(cls.build, obj)
            os.makedirs(os.path.dirname(out), exist_ok=True)
            subprocess.run(["g++", "-O0", "-g1", "-fPIC", "-c", os.path.join(src, name), "-o", out], check=True)
        with open(os.path.join(cls.build, "build.ninja"), "w") as f:
            f.write(textwrap.dedent(NINJA))
        with open(os.path.join(cls.build, "CMakeCache.txt"), "w") as f:
            f.write("KV_PROGRAM_NAME:STRING=client\n")
        os.makedirs(os.path.join(cls.build, "bin"))
        open(os.path.join(cls.build, "bin", "client"), "w").close()

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def run_reach(self, *args, allow_lines=None):
        cmd = [sys.executable, SCRIPT, "--build", self.build, *args]
        if allow_lines is not None:
            path = os.path.join(self.build, "allow.txt")
            with open(path, "w") as f:
                f.write("\n".join(allow_lines) + "\n")
            cmd += ["--allow", path]
        return subprocess.run(cmd, capture_output=True, text=True)

    def kinds(self):
        result = self.run_reach("--list")
        self.assertEqual(result.returncode, 0, result.stderr)
        found = {}
        for line in result.stdout.splitlines():
            kind, _, signature = line.split("\t")
            found[signature] = kind
        return found

    def test_each_function_gets_the_kind_of_who_refers_to_it(self):
        found = self.kinds()
        self.assertEqual(found.get("Env::setSource(int (*)())"), "tests-linked")
        self.assertEqual(found.get("Env::setInline(int)"), "tests-inline")
        self.assertEqual(found.get("Env::setOnlyOther(int)"), "product",
                         "a library the client does not link outranks the tests")
        self.assertEqual(found.get("Env::setNothing(int)"), "nothing")
        self.assertEqual(found.get("Env::countDown(int)"), "nothing", "calling itself does not count")
        self.assertEqual(found.get("otherWork()"), "nothing")
        for reached in ("Env::value()", "Env::setUsed(int)", "Env::setCalledInFile(int)",
                        "Shape::setColour(int)", "Shape::~Shape()", "makeShape()", "main"):
            self.assertNotIn(reached, found)
        self.assertNotIn("answer()", found, "test functions are not product functions")

    def test_counts_by_kind(self):
        result = self.run_reach()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("out of line in libraries the client links: 1", result.stdout)
        self.assertIn("inline functions emitted only in tests: 1", result.stdout)

    def test_check_fails_on_setters_only_tests_reach_that_the_list_leaves_out(self):
        result = self.run_reach("--check", allow_lines=["Env::setSource | seam | tests give the source"])
        self.assertEqual(result.returncode, 1)
        self.assertIn("Env::setInline(int)", result.stdout)
        self.assertNotIn("\tEnv::setSource", result.stdout)
        self.assertNotIn("setNothing", result.stdout, "only what tests reach is checked")

    def test_check_passes_with_every_setter_given_a_reason_and_notes_stale_lines(self):
        result = self.run_reach("--check", allow_lines=[
            "# a comment",
            "Env::setSource | seam | tests give the source",
            "Env::setIn* | seam | a pattern",
            "Env::setUsed | seam | the client calls it now",
        ])
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn("Env::setUsed is no longer reached only by tests", result.stdout)

    def test_a_line_without_a_reason_is_refused(self):
        result = self.run_reach("--check", allow_lines=[
            "Env::setSource | seam",
            "Env::setInline | seam | a reason",
        ])
        self.assertEqual(result.returncode, 1)
        self.assertIn(":1: want 'function | kind | reason'", result.stdout)

    def test_a_client_that_is_not_built_is_an_error(self):
        os.rename(os.path.join(self.build, "bin", "client"), os.path.join(self.build, "bin", "client.away"))
        try:
            result = self.run_reach()
        finally:
            os.rename(os.path.join(self.build, "bin", "client.away"), os.path.join(self.build, "bin", "client"))
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("is not built", result.stderr)


if __name__ == "__main__":
    unittest.main()
