#!/usr/bin/env python3
"""Finds every place of the product code that copies a text into a record or
buffer of fixed bytes, or cuts a text to a number of bytes, and checks that
each one is reviewed: listed in text_copy_sites.txt with the reason it holds.

A text copied into a fixed field is the kind of place that cuts a name of
wide letters inside a letter, or shortens it without a word. The sites are
the calls of memcpy, strncpy, strcpy, qstrncpy, strcpy_s and strncat whose
arguments name a text (a .c_str(), a toUtf8() or toLatin1(), the cut
kvtext::utf8_cut, or a variable or field named as a text: name, path, user,
...) or whose source is a text the function was given or declares (a copy
helper of its own, whatever its names), the calls of the shared copies
kvtext::copy_cut and kvtext::copy_whole and of the shared cuts of a QString
(kvLineEdit::fitted, fittedEnd and holdToLength), each call of the ONVIF
client's copies of a reply's texts into its fields (nvc::copyText and
copyIf, which cut, and nvc::copyWhole and copyWholeIf, which refuse), the
snprintf calls whose format has a %s, every .truncate( of a text, every
.resize(...), .erase(...), .substr(0, ...), .mid(0, ...), .left(...) or
.right(...) to a width the code names as one (a size, len, max, ... of its
name) or writes as a number (a std::string or QByteArray cut to a byte
width, a QString to a letter count), and every text made of a pointer's
first bytes to such a width: .assign(p, N), std::string(p, N),
QByteArray(p, N).

Each site is named by its file and its call, blanks folded, so an edit of
the call or a new one is a site to review again. The list file holds one
site per line:
    <path>  <TAB>  <call>  <TAB>  <reason>
and a reason that names one of the kinds below first:
    cut-helper   the copy goes through the one cut that keeps whole letters
                 (kvtext::utf8_cut, copy_cut and copy_whole of platform/
                 KvTextCut.h, kvLineEdit::fitted for a QString) or refuses more
    fits         the field is sized from the text (its size plus one), or
                 the text's own size bounds the copy into a larger buffer
    limited      what reaches the copy was limited before it (the field it
                 came from, a check that refuses a longer one); says where
    fixed        a text of the program's own (a literal, digits, a path the
                 program built) that always fits
    bytes        the copied bytes are no text (a record, a frame, a key)
    terminator   a text cut at its first zero byte, not to a width
    shown        a text shortened only where it is shown (a title, a note
                 with "..."), the whole text kept where it is stored
    open         a cut of a text of outside length that is not mended here;
                 says what would be needed (the report lists these)
Exit status 0 when every site is listed and every listed site still exists;
1 otherwise, one line per finding. --list prints every site found.
"""
import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from string_ids_check import match_close, product_sources, split_top, strip_code  # noqa: E402

KINDS = ("cut-helper", "fits", "limited", "fixed", "bytes", "terminator", "shown", "open")

COPY_CALLS = r"(?<![A-Za-z0-9_])(?:std::|::)?(memcpy|strncpy|strcpy|qstrncpy|qstrcpy|strcpy_s|strncat|memmove)\s*\("
PRINT_CALLS = r"(?<![A-Za-z0-9_])(?:std::|::)?(snprintf|qsnprintf|vsnprintf)\s*\("
TRUNCATE = r"\.\s*truncate\s*\("
# The one cut that keeps whole letters, called directly: each call is a copy
# into a fixed field to review.
SHARED_CUT_CALLS = (r"(?<![A-Za-z0-9_])(?:kvtext::(copy_cut|copy_whole)|"
                    r"kvLineEdit::(fitted|fittedEnd|holdToLength))\s*\(")
# A cut to a named width: .substr(0, <limit>), .mid(0, <limit>), .left(<limit>),
# .right(<limit>) and .resize(<limit>) where the limit is a name that says so
# (max, limit, chars, bytes, width, length, or the part kept of a text
# shortened to show), or a number written out (.left(8), .resize(255)).
WIDTH = (r"(?:(?:[A-Za-z_:][A-Za-z_:0-9]*)?"
         r"(?:max|Max|MAX|limit|Limit|LIMIT|chars|Chars|bytes|Bytes|width|Width|length|Length|"
         r"(?:size|Size|SIZE)(?!_t\b)|len|Len|"
         r"keep|Keep|kept|Kept|ends|Ends|cut|Cut|head|Head|shown|Shown)"
         r"|[0-9]+\s*\))")
CUT_TO_WIDTH = (r"\.\s*(?:substr\s*\(\s*0\s*,|mid\s*\(\s*0\s*,|left\s*\(|right\s*\(|resize\s*\(|"
                r"erase\s*\((?=[^,()]*(?:\([^()]*\)[^,()]*)*\)))\s*" + WIDTH)
# A text made of a pointer's first bytes to a named width or a number:
# .assign(p, <width>), std::string(p, <width>), QByteArray(p, <width>).
FIRST_BYTES_TO_WIDTH = (r"(?:\.\s*assign|(?<![A-Za-z0-9_])(?:std::string|QByteArray))\s*\(")
# The ONVIF client's copies of a text into a field (three arguments and more:
# a member copyText(text) of another class is no such copy).
ONVIF_COPY_CALLS = r"(?<![A-Za-z0-9_.>:])(?:nvc::)?(copyText|copyIf|copyWhole|copyWholeIf)\s*\("
DECLARED_BEFORE = re.compile(r"(?:\bvoid|\bbool|\binline)\s*(?:nvc::)?$")
# What marks an argument as a text.
TEXTISH = re.compile(
    r"c_str\s*\(|toUtf8\s*\(|toLatin1\s*\(|toLocal8Bit\s*\(|utf8_cut|"
    r"(?i:name|text|path|url|user|pass|pwd|ssid|psk|token|mail|msg|caption|serial|label|title|"
    r"addr|server|host|str\b|string|account|key|mac|reply|answer)|\bid\b|"
    # a copy bounded by a size, the form a cut to a field takes
    r"(?:std::min|qMin)\s*(?:<[^>]*>)?\s*\([^;]*\.size\s*\(")


# A copy helper of its own (a copy_cut, copyText) copies from a text it is
# given, whatever its name: a copy whose source is a parameter or a variable
# of the function it is in that is declared as a text.
TEXT_DECL = (r"(?:const\s+char\s*(?:\*|\(\s*&)\s*(?:const\s+)?|"
             r"(?:const\s+)?(?:std::)?(?:string|string_view|QByteArray)\s*(?:const\s*)?&?\s*)"
             r"%s\b")
SOURCE_BASE = re.compile(r"^\s*(?:(?:reinterpret_cast|static_cast|const_cast)\s*<[^>]*>\s*\(\s*)?"
                         r"(?:\(\s*const\s+[A-Za-z_0-9]+\s*\*\s*\)\s*)?&?\s*([A-Za-z_][A-Za-z0-9_]*)")


def brace_pairs(code):
    """(open, close) of every brace pair of the code."""
    pairs = []
    stack = []
    for i, c in enumerate(code):
        if c == "{":
            stack.append(i)
        elif c == "}" and stack:
            pairs.append((stack.pop(), i))
    return pairs


def open_paren_before(code, close):
    depth = 0
    for i in range(close, -1, -1):
        if code[i] == ")":
            depth += 1
        elif code[i] == "(":
            depth -= 1
            if depth == 0:
                return i
    return -1


def copies_a_text_of_its_function(code, pairs, pos, args):
    """True when the source argument of the copy at pos is a parameter or
    a variable, declared as a text, of a function (or lambda) it is in."""
    parts = split_top(args)
    if len(parts) < 2:
        return False
    m = SOURCE_BASE.match(parts[1])
    if not m:
        return False
    decl = re.compile(TEXT_DECL % re.escape(m.group(1)))
    for open_pos, close in sorted((p for p in pairs if p[0] < pos < p[1]), reverse=True):
        head = code[max(0, open_pos - 400):open_pos]
        head = re.sub(r"(?:\s|\bconst\b|\bnoexcept\b|\boverride\b|\bmutable\b|->\s*[A-Za-z_:<>0-9]+)*$", "",
                      head)
        if not head.endswith(")"):
            continue
        close_paren = open_pos - (len(code[max(0, open_pos - 400):open_pos]) - len(head)) - 1
        start = open_paren_before(code, close_paren)
        if start < 0:
            continue
        if decl.search(code[start:close_paren + 1]) or decl.search(code[open_pos:pos]):
            return True
    return False


def fold(text):
    return re.sub(r"\s+", " ", text).strip()


def calls(pattern, code):
    for m in re.finditer(pattern, code):
        open_pos = m.end() - 1
        close = match_close(code, open_pos)
        if close < 0:
            continue
        yield m.start(), open_pos, close


def sites(root):
    """(relative path, folded call, line) of every text copy site."""
    out = []
    for _, path in product_sources(root):
        rel = os.path.relpath(path, root)
        if rel.startswith(os.path.join("tests", "")):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            raw = f.read()
        code = strip_code(raw)

        def line_of(pos):
            return code.count("\n", 0, pos) + 1

        pairs = brace_pairs(code)
        for start, open_pos, close in calls(COPY_CALLS, code):
            args = code[open_pos + 1:close]
            if TEXTISH.search(args) or copies_a_text_of_its_function(code, pairs, start, args):
                out.append((rel, fold(raw[start:close + 1]), line_of(start)))
        for start, open_pos, close in calls(SHARED_CUT_CALLS, code):
            # Their own definitions are no copies.
            if not re.match(r"\s*(?:const\s*)?\{", code[close + 1:]):
                out.append((rel, fold(raw[start:close + 1]), line_of(start)))
        for start, open_pos, close in calls(ONVIF_COPY_CALLS, code) if rel.startswith(os.path.join("KvOnvifs", "")) else []:
            # Its own definition and declaration are no copies.
            line_start = code.rfind("\n", 0, start) + 1
            if DECLARED_BEFORE.search(code[line_start:start]):
                continue
            if len(split_top(code[open_pos + 1:close])) < 3:
                continue
            out.append((rel, fold(raw[start:close + 1]), line_of(start)))
        for start, open_pos, close in calls(PRINT_CALLS, code):
            # The format is a literal: its text is read where the code's is blanked.
            if "%s" in raw[open_pos + 1:close] or "%.*s" in raw[open_pos + 1:close]:
                out.append((rel, fold(raw[start:close + 1]), line_of(start)))
        for m in re.finditer(TRUNCATE, code):
            close = match_close(code, m.end() - 1)
            if close < 0:
                continue
            # The receiver: the expression before the dot, back to a blank or bracket.
            begin = m.start()
            while begin > 0 and (code[begin - 1].isalnum() or code[begin - 1] in "_.>-"):
                begin -= 1
            call = fold(raw[begin:close + 1])
            # A file's own truncate (ftruncate, mp4file::truncate) is no text.
            if re.search(r"file_?\s*\.\s*truncate|\bm\.file_", call):
                continue
            out.append((rel, call, line_of(m.start())))
        for start, open_pos, close in calls(FIRST_BYTES_TO_WIDTH, code):
            parts = split_top(code[open_pos + 1:close])
            # .assign(count, 0) fills a buffer: no text of outside length.
            if len(parts) != 2 or not re.match(r"\s*" + WIDTH, parts[1] + ")") or parts[1].strip() == "0":
                continue
            begin = start
            while begin > 0 and (code[begin - 1].isalnum() or code[begin - 1] in "_.>-:"):
                begin -= 1
            out.append((rel, fold(raw[begin:close + 1]), line_of(start)))
        for m in re.finditer(CUT_TO_WIDTH, code):
            open_pos = code.index("(", m.start())
            close = match_close(code, open_pos)
            if close < 0:
                continue
            begin = m.start()
            while begin > 0 and (code[begin - 1].isalnum() or code[begin - 1] in "_.>-:"):
                begin -= 1
            out.append((rel, fold(raw[begin:close + 1]), line_of(m.start())))
    return out


def read_list(path):
    listed = {}
    problems = []
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            if not line.strip() or line.startswith("#"):
                continue
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 3:
                problems.append("%s:%d: expected path, call and reason separated by tabs" % (path, n))
                continue
            rel, call, reason = parts
            kind = reason.split(":", 1)[0].strip()
            if kind not in KINDS:
                problems.append("%s:%d: the reason must start with one of %s" % (path, n, ", ".join(KINDS)))
            if ":" not in reason or not reason.split(":", 1)[1].strip():
                problems.append("%s:%d: the reason says why after its kind" % (path, n))
            listed[(rel, fold(call))] = reason
    return listed, problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--sites", default=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                        "text_copy_sites.txt"))
    parser.add_argument("--list", action="store_true", help="print every site found with its reason")
    args = parser.parse_args()
    found = sites(args.root)
    listed, problems = read_list(args.sites) if os.path.exists(args.sites) else ({}, [])
    if args.list:
        for rel, call, line in found:
            print("%s:%d\t%s\t%s" % (rel, line, call, listed.get((rel, call), "(not listed)")))
        return 0
    seen = set()
    for rel, call, line in found:
        seen.add((rel, call))
        if (rel, call) not in listed:
            problems.append("%s:%d: a text copied into a fixed field that is not reviewed: %s" % (rel, line, call))
    for rel, call in sorted(set(listed) - seen):
        problems.append("%s: a listed site that is no longer in the code (take it out of the list): %s" % (rel, call))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
