#!/usr/bin/env python3
"""The receiver scan (param_receivers_check.py) on small trees of its own:
each form of receiver it follows, the sites it leaves out, and the live
window and control bar manager of the product with their removals taken out,
which it must name again. The scan of the product tree itself is the group
param_receivers_check_tests."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "param_receivers_check.py")
PRODUCT = os.path.normpath(os.path.join(HERE, "..", ".."))


def scan(root):
    p = subprocess.run([sys.executable, SCRIPT, "--root", root], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                       universal_newlines=True, timeout=120)
    return p.returncode, p.stdout.splitlines()


class Tree:
    def __init__(self):
        self.root = tempfile.mkdtemp()

    def write(self, rel, text):
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(textwrap.dedent(text))

    def drop(self):
        shutil.rmtree(self.root)


class ReceiverScan(unittest.TestCase):
    def setUp(self):
        self.tree = Tree()

    def tearDown(self):
        self.tree.drop()

    def test_each_receiver_form_is_followed_to_its_destructor(self):
        t = self.tree
        t.write("area/Forms.cpp", """\
            // postQueryMsgToDev(0, h, 1, json, this) in a comment is no call
            Keeps::~Keeps()
            {
                if (kvDevWrap *wrap = kvDevWrap::getDevWrap())
                    wrap->RemoveWebRemoteMap(this);
            }
            void Keeps::ask() { m_conn->queryParam(json, 502, this); }

            Forgets::~Forgets() { stop(); }
            void Forgets::ask()
            {
                if (kvDevWrap *wrap = kvDevWrap::getDevWrap())
                    wrap->postSimpleMsgToDev(0, m_conn->m_devHandle, 0, 610, this);
            }

            Helper::Helper(QObject *parent) : QObject(parent), m_names{1, 2} {}
            Helper::~Helper() { forget(); }
            void Helper::forget() { kvDevWrap::getDevWrap()->RemoveWebRemoteMap(this); }
            void Helper::set() { m_conn->setParam(head, values, 508, this); }

            void Starter::start(Rider *rider)
            {
                auto *keeper = new Orphan;
                wrap->postQueryTempMsg(nullptr, 0, 0, nullptr, 0, -1, keeper, nullptr, 0);
                m_conn->queryParam(json, 714, rider);
                wrap->postQueryMsgToDev(0, h, 1, json, nullptr);
                const char *text = "m_conn->queryParam(json, 1, this)";
            }

            int Vendor::call(void *dev) { return m_impl->queryParam(dev, json, buf, size); }

            void forward(devBase *conn, QObject *receiver) { conn->queryParam(json, 1, receiver); }
            """)
        t.write("area/Forms.h", """\
            class Rider : public QObject {
                ~Rider() override
                {
                    if (kvDevWrap *wrap = kvDevWrap::getDevWrap())
                        wrap->RemoveWebRemoteMap(this);
                }
            };
            class Inline : public QObject {
                void ask() { m_conn->queryParam(json, 1, this); }
            };
            """)
        # Tests and build folders are no product code.
        t.write("tests/area/test.cpp", "void T::f() { conn->queryParam(json, 1, this); }\n")
        t.write("build-x/CMakeCache.txt", "")
        t.write("build-x/gen/moc.cpp", "void G::f() { conn->queryParam(json, 1, this); }\n")
        code, lines = scan(t.root)
        self.assertEqual(code, 1, lines)
        found = sorted(re.sub(r":\d+:", ":", l).split(" as receiver")[0] for l in lines)
        self.assertEqual(found, sorted([
            "area/Forms.cpp: postSimpleMsgToDev passes this (a Forgets)",
            "area/Forms.cpp: postQueryTempMsg passes keeper (a Orphan)",
            "area/Forms.cpp: queryParam receiver receiver: forwards its caller's receiver; only the device session may",
            "area/Forms.h: queryParam passes this (a Inline)",
        ]), lines)

    def test_the_live_window_and_its_bar_manager_are_named_without_their_removals(self):
        t = self.tree
        for name in sorted(os.listdir(os.path.join(PRODUCT, "preview"))):
            if re.match(r"(PreviewVideo|VideoControlBarManager)[\w.]*\.(cpp|h)$", name) and "Setting" not in name:
                with open(os.path.join(PRODUCT, "preview", name)) as f:
                    text = f.read()
                if name in ("PreviewVideo.cpp", "VideoControlBarManager.cpp"):
                    self.assertIn("RemoveWebRemoteMap(this)", text, name)
                    text = re.sub(r".*RemoveWebRemoteMap\(this\);\n", "", text)
                t.write("preview/" + name, text)
        code, lines = scan(t.root)
        self.assertEqual(code, 1, lines)
        named = sorted(set(re.search(r"\(a (\w+)\)", l).group(1) for l in lines))
        self.assertEqual(named, ["PreviewVideo", "VideoControlBarManager"], lines)
        self.assertTrue(any("postSetSimpleMsgToDev" in l for l in lines), lines)


if __name__ == "__main__":
    unittest.main()
