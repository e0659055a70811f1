#!/usr/bin/env python3
"""The text copy scan (text_copy_check.py) on small trees of its own: the
copies it finds, the ones it leaves out, a listed site that is gone, and a
reason without its kind. The scan of the product tree itself is the group
text_copy_check_tests."""
import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "text_copy_check.py")


class Tree:
    def __init__(self):
        self.root = tempfile.mkdtemp()
        self.sites = os.path.join(self.root, "sites.txt")
        self.list([])

    def write(self, rel, text):
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(textwrap.dedent(text))

    def list(self, rows):
        with open(self.sites, "w") as f:
            f.write("# sites\n")
            for row in rows:
                f.write("\t".join(row) + "\n")

    def scan(self, *extra):
        p = subprocess.run([sys.executable, SCRIPT, "--root", self.root, "--sites", self.sites] + list(extra),
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, universal_newlines=True, timeout=120)
        return p.returncode, p.stdout.splitlines()

    def drop(self):
        shutil.rmtree(self.root)


SOURCE = """\
    #include <cstring>
    void fill(char (&field)[24], const std::string &name, unsigned char *out, const unsigned char *frame)
    {
        std::memcpy(field, name.data(), std::min(name.size(), sizeof field));
        std::snprintf(field, sizeof field, "%s", name.c_str());
        std::memcpy(out, frame, 40); // bytes: not listed, not found
        QByteArray bytes = text.toUtf8();
        bytes.truncate(kRecordBytes);
        const QString shortName = name.left(kMaxChars);
        // std::memcpy(field, name.data(), 3); a comment is no site
    }
"""


class TextCopyCheck(unittest.TestCase):
    def setUp(self):
        self.tree = Tree()
        self.tree.write("pages/fill.cpp", SOURCE)

    def tearDown(self):
        self.tree.drop()

    def test_every_kind_of_text_copy_is_found_and_must_be_listed(self):
        code, lines = self.tree.scan()
        self.assertEqual(code, 1)
        found = [l for l in lines if "not reviewed" in l]
        self.assertEqual(len(found), 4, lines)
        self.assertTrue(any("memcpy(field, name.data()" in l and "fill.cpp:4:" in l for l in found), found)
        self.assertTrue(any("snprintf(field" in l for l in found), found)
        self.assertTrue(any("bytes.truncate(kRecordBytes)" in l for l in found), found)
        self.assertTrue(any("name.left(kMaxChars)" in l for l in found), found)
        self.assertFalse(any("frame, 40" in l for l in lines), lines)

    def test_listed_sites_pass_and_a_gone_one_or_a_reason_without_kind_is_named(self):
        rows = [("pages/fill.cpp", "std::memcpy(field, name.data(), std::min(name.size(), sizeof field))",
                 "open: a name cut by bytes"),
                ("pages/fill.cpp", 'std::snprintf(field, sizeof field, "%s", name.c_str())', "limited: an ASCII name"),
                ("pages/fill.cpp", "bytes.truncate(kRecordBytes)", "bytes: a record"),
                ("pages/fill.cpp", "name.left(kMaxChars)", "shown: a title")]
        self.tree.list(rows)
        self.assertEqual(self.tree.scan(), (0, []))
        self.tree.list(rows + [("pages/gone.cpp", "std::memcpy(a, name.data(), 4)", "fits: gone")])
        code, lines = self.tree.scan()
        self.assertEqual(code, 1)
        self.assertEqual(len(lines), 1)
        self.assertIn("no longer in the code", lines[0])
        self.tree.list(rows[:3] + [("pages/fill.cpp", "name.left(kMaxChars)", "a title")])
        code, lines = self.tree.scan()
        self.assertEqual(code, 1)
        self.assertTrue(any("must start with one of" in l for l in lines), lines)

    def test_a_changed_call_is_a_new_site(self):
        rows = [("pages/fill.cpp", "std::memcpy(field, name.data(), std::min(name.size(), sizeof field))", "open: x"),
                ("pages/fill.cpp", 'std::snprintf(field, sizeof field, "%s", name.c_str())', "limited: x"),
                ("pages/fill.cpp", "bytes.truncate(kRecordBytes)", "bytes: x"),
                ("pages/fill.cpp", "name.left(kMaxChars)", "shown: x")]
        self.tree.list(rows)
        self.tree.write("pages/fill.cpp", SOURCE.replace("sizeof field));", "23));"))
        code, lines = self.tree.scan()
        self.assertEqual(code, 1)
        self.assertTrue(any("not reviewed" in l and "23)" in l for l in lines), lines)
        self.assertTrue(any("no longer in the code" in l for l in lines), lines)


HELPERS = """\
    #include <cstring>
    namespace {
    template <std::size_t N>
    void copy_cut(char (&dst)[N], const std::string &src)
    {
        const std::size_t n = std::min(src.size(), N - 1);
        std::memcpy(dst, src.data(), n);
        dst[n] = 0;
    }
    void copyText(char *dst, size_t dstSize, const char *src)
    {
        const size_t n = strnlen(src, dstSize - 1);
        memcpy(dst, src, n);
    }
    void frame(unsigned char *out, const unsigned char *frame, std::size_t n) { memcpy(out, frame, n); }
    } // namespace
    QString shown(Record &r, const QString &n)
    {
        kvtext::copy_cut(r.field, n.toStdString());
        return kvLineEdit::fitted(n, kKeep, 0) + n.right(kNameEnds);
    }
"""


class CopyHelpers(unittest.TestCase):
    """A copy helper of its own copies from a text it is given whatever its
    names are: its copy is a site (the helpers that cut the device's default
    user name and every camera text were found by no name)."""

    def setUp(self):
        self.tree = Tree()
        self.tree.write("net/helpers.cpp", HELPERS)

    def tearDown(self):
        self.tree.drop()

    def test_helpers_that_copy_a_text_they_are_given_are_sites_and_so_are_the_shared_cuts(self):
        code, lines = self.tree.scan()
        self.assertEqual(code, 1)
        found = [l for l in lines if "not reviewed" in l]
        self.assertTrue(any("std::memcpy(dst, src.data(), n)" in l for l in found), found)
        self.assertTrue(any("memcpy(dst, src, n)" in l for l in found), found)
        self.assertTrue(any("kvtext::copy_cut(r.field" in l for l in found), found)
        self.assertTrue(any("kvLineEdit::fitted(n, kKeep, 0)" in l for l in found), found)
        self.assertTrue(any("n.right(kNameEnds)" in l for l in found), found)
        # Bytes from a buffer that is no text stay out.
        self.assertFalse(any("frame, n" in l for l in lines), lines)
        self.assertEqual(len(found), 5, found)


ONVIF = """\
    namespace nvc {
    void copyText(char *dst, size_t dstSize, const char *src);
    bool copyWhole(char *dst, size_t dstSize, const char *src, const char *what)
    {
        return true;
    }
    } // namespace nvc
    void fill(Profile &p, const tt__Profile &src, Event &e)
    {
        nvc::copyText(p.name, sizeof(p.name), src.Name);
        nvc::copyWhole(p.token, sizeof(p.token), src.token, "profile token");
        copyIf(p.model, 64, src.Model);
        e.copyText(src.Name);
    }
"""

WIDTHS = """\
    std::string folder(const char *f, std::vector<char> &buffer)
    {
        std::string path(f);
        path.resize(folder_max_chars);
        std::string head = path;
        head.resize(255);
        buffer.resize(size_t(4096));
        return path.substr(0, 40) + head.left(kShownChars);
    }
"""


class OnvifCopiesAndWidths(unittest.TestCase):
    """Each call of the ONVIF client's copies of a reply's texts is a site of
    its own (a token copied short was hidden behind the one helper), and so
    is a resize or cut of a text to a width, named or written as a number."""

    def setUp(self):
        self.tree = Tree()
        self.tree.write("KvOnvifs/onvif/fill.cpp", ONVIF)
        self.tree.write("appcore/event.cpp", ONVIF)
        self.tree.write("KvNet/paths.cpp", WIDTHS)

    def tearDown(self):
        self.tree.drop()

    def test_each_onvif_copy_call_and_each_cut_to_a_width_is_a_site(self):
        code, lines = self.tree.scan()
        self.assertEqual(code, 1)
        found = [l for l in lines if "not reviewed" in l]
        onvif = [l for l in found if "KvOnvifs/" in l]
        self.assertTrue(any("nvc::copyText(p.name, sizeof(p.name), src.Name)" in l for l in onvif), onvif)
        self.assertTrue(any('nvc::copyWhole(p.token, sizeof(p.token), src.token, "profile token")' in l
                            for l in onvif), onvif)
        self.assertTrue(any("copyIf(p.model, 64, src.Model)" in l for l in onvif), onvif)
        # Its declaration and definition, a member of another class and the
        # same calls outside the ONVIF client are no such copies.
        self.assertEqual(len(onvif), 3, onvif)
        self.assertFalse(any("appcore/" in l for l in found), found)
        widths = [l for l in found if "KvNet/paths.cpp" in l]
        self.assertTrue(any("path.resize(folder_max_chars)" in l for l in widths), widths)
        self.assertTrue(any("head.resize(255)" in l for l in widths), widths)
        self.assertTrue(any(".substr(0, 40)" in l for l in widths), widths)
        self.assertTrue(any("head.left(kShownChars)" in l for l in widths), widths)
        # A buffer sized by an expression is no width.
        self.assertFalse(any("buffer.resize" in l for l in widths), widths)
        self.assertEqual(len(widths), 4, widths)

    def test_sizes_lengths_erase_assign_and_first_bytes_are_widths(self):
        self.tree.write("KvNet/more.cpp", MORE_WIDTHS)
        code, lines = self.tree.scan()
        self.assertEqual(code, 1)
        more = [l for l in lines if "not reviewed" in l and "KvNet/more.cpp" in l]
        for call in ("text.resize(debug_text_size - 1)", "name.resize(kNameLen)", "text.erase(name_max)",
                     "text.erase(64)", "kept.assign(p, kFieldSIZE)", "std::string(p, len)", "QByteArray(p, 16)",
                     "text.resize(kvtext::utf8_cut(text, room2_max))"):
            self.assertTrue(any(call in l for l in more), (call, more))
        # A buffer filled with zeros, an erase at an iterator or of a span
        # and a buffer sized by an expression are no widths.
        for call in ("buf.assign(count_size, 0)", "list.erase(it)", "text.erase(0, 3)", "buf.resize(size_t(n))"):
            self.assertFalse(any(call in l for l in more), (call, more))
        self.assertEqual(len(more), 8, more)


MORE_WIDTHS = """\
    std::string more(const char *p, std::string text, std::vector<int> &list, std::vector<char> &buf)
    {
        std::string name(p);
        text.resize(debug_text_size - 1);
        name.resize(kNameLen);
        text.erase(name_max);
        text.erase(64);
        text.erase(0, 3);
        std::string kept;
        kept.assign(p, kFieldSIZE);
        buf.assign(count_size, 0);
        buf.resize(size_t(n));
        list.erase(it);
        text.resize(kvtext::utf8_cut(text, room2_max));
        return std::string(p, len) + QByteArray(p, 16).toStdString();
    }
"""


if __name__ == "__main__":
    unittest.main()
