#!/usr/bin/env python3
"""Finds every object of the product code that passes itself as the receiver
of a parameter request and checks that it leaves the parameter worker's
receiver table before it is destroyed.

A parameter request (kvDevWrap::postQueryMsgToDev, postSetMsgToDev,
postSimpleMsgToDev, postSetSimpleMsgToDev, postQueryTempMsg, and the device
session's queryParam and setParam, which post through them) runs later on the
one parameter worker thread and posts its result to the receiver it names.
A receiver destroyed while its task waits would be posted to after it is gone
unless its destructor called kvDevWrap::RemoveWebRemoteMap(this) first.

For every such call the scan takes the receiver argument:
- `this`: the class of the member function that makes the call;
- a variable or member: the class it is declared with (a pointer declaration,
  `auto *x = new X`, a QPointer<X>);
- a null pointer: no receiver.
A receiver that is a QObject* parameter of the enclosing function hands the
choice on to that function's callers; only the device session's own
queryParam and setParam may do that (their callers are scanned).
The class's destructor must call RemoveWebRemoteMap(this), itself or through
a member function of the class that does. Every receiver whose class has no
such destructor, and every receiver whose class cannot be told, is a finding.

Exit status 0 when there is no finding; 1 otherwise, one line per finding.
--list prints every receiver site with its class and where its destructor
removes it.
"""
import argparse
import os
import re
import sys

# The product folders and the comment and literal blanking of the string id
# scan, which reads the same tree.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources"))
from string_ids_check import product_sources, strip_code  # noqa: E402

# Call name -> (index of the receiver argument or None for the last one,
# argument count that identifies the call or None for any).
CALLS = {
    "postQueryMsgToDev": (None, None),
    "postSetMsgToDev": (None, None),
    "postSimpleMsgToDev": (None, None),
    "postSetSimpleMsgToDev": (None, None),
    "postQueryTempMsg": (6, 9),
    # The device session's forms; the other makers' back ends have calls of
    # the same names with other arguments (no receiver).
    "queryParam": (None, 3),
    "setParam": (None, 4),
}
# Functions that forward their QObject* receiver parameter to the worker; the
# scan checks their callers instead.
FORWARDERS = {("kvDev", "setParam"), ("kvDev", "queryParam"), ("devBase", "setParam"), ("devBase", "queryParam")}
REMOVAL = re.compile(r"\bRemoveWebRemoteMap\s*\(\s*this\s*\)")
NULL_RECEIVERS = {"nullptr", "NULL", "0"}
KEYWORDS = {"if", "for", "while", "switch", "catch", "return", "else", "do", "sizeof", "decltype", "new", "delete"}


def matching(code, pos, opens="(", closes=")"):
    """The offset just past the bracket that closes the one at pos."""
    depth = 0
    for i in range(pos, len(code)):
        if code[i] in opens:
            depth += 1
        elif code[i] in closes:
            depth -= 1
            if depth == 0:
                return i + 1
    return len(code)


def split_args(code, open_paren):
    """The top-level arguments of the call whose '(' is at open_paren
    (template argument lists are not told apart: none of these calls has a
    comma inside one)."""
    end = matching(code, open_paren)
    args = []
    depth = 0
    start = open_paren + 1
    for i in range(open_paren + 1, end - 1):
        ch = code[i]
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth -= 1
        elif ch == "," and depth == 0:
            args.append(code[start:i].strip())
            start = i + 1
    last = code[start:end - 1].strip()
    if last or args:
        args.append(last)
    return args


def body_start(code, close_paren):
    """The offset of the '{' that opens a function body whose parameter list
    ends at close_paren, skipping qualifiers and a constructor's initialiser
    list; -1 when a ';' (a declaration) comes first."""
    i = close_paren
    n = len(code)
    while i < n:
        ch = code[i]
        if ch == ";":
            return -1
        if ch == "(":
            i = matching(code, i)
            continue
        if ch == "{":
            before = code[:i].rstrip()
            # An initialiser's braces follow the member's name.
            if before and (before[-1].isalnum() or before[-1] in "_>") and not re.search(
                    r"\b(const|override|final|noexcept|mutable)$", before):
                i = matching(code, i, "{", "}")
                continue
            return i
        i += 1
    return -1


class Source:
    def __init__(self, root, path):
        self.rel = os.path.relpath(path, root)
        with open(path, encoding="utf-8", errors="replace") as f:
            self.text = f.read()
        self.code = strip_code(self.text)
        self._functions = None
        self._classes = None

    def line(self, pos):
        return self.code.count("\n", 0, pos) + 1

    def functions(self):
        """(class, name, header start, params open, body open, body end) of
        every member function defined out of line."""
        if self._functions is None:
            self._functions = []
            for m in re.finditer(r"(?<![\w:])((?:\w+::)*)(\w+)::(~?\w+)\s*\(", self.code):
                cls, name = m.group(2), m.group(3)
                if cls in {"std", "Qt", "QObject"}:
                    continue
                params = m.end() - 1
                close = matching(self.code, params)
                start = body_start(self.code, close)
                if start < 0:
                    continue
                # A definition begins its line with at most a return type, and
                # only qualifiers or an initialiser list come before its body
                # (a call such as `if (x = Foo::bar()) {` has neither).
                line_start = self.code.rfind("\n", 0, m.start()) + 1
                if not re.fullmatch(r"[\w:<>,*&\s]*", self.code[line_start:m.start()]):
                    continue
                if not re.fullmatch(r"\s*(?:(?:const|override|final|noexcept|mutable)\s*)*(?::.*)?", self.code[close:start],
                                    re.S):
                    continue
                self._functions.append((cls, name, m.start(), params, start, matching(self.code, start, "{", "}")))
            # Free functions: a return type, the name and the parameters at
            # the start of a line.
            for m in re.finditer(r"(?m)^[ \t]*(?:[\w<>,*&]+[ \t*&]+)+(\w+)\s*\(", self.code):
                if m.group(1) in KEYWORDS:
                    continue
                params = m.end() - 1
                close = matching(self.code, params)
                start = body_start(self.code, close)
                if start < 0 or not re.fullmatch(r"\s*(?:(?:const|noexcept)\s*)*", self.code[close:start]):
                    continue
                self._functions.append((None, m.group(1), m.start(), params, start,
                                        matching(self.code, start, "{", "}")))
        return self._functions

    def classes(self):
        """(name, body open, body end) of every class or struct defined here."""
        if self._classes is None:
            self._classes = []
            for m in re.finditer(r"\b(?:class|struct)\s+(?:\w+\s+)*?(\w+)\s*(?:final\s*)?(?::[^;{()]*)?\{", self.code):
                open_brace = m.end() - 1
                self._classes.append((m.group(1), open_brace, matching(self.code, open_brace, "{", "}")))
        return self._classes

    def enclosing(self, pos):
        """(class, function name, params offset, body open) of the function
        around pos: an out-of-line member, or an inline one in a class body."""
        best = None
        for f in self.functions():
            if f[4] < pos < f[5] and (best is None or f[4] > best[4]):
                best = f
        if best and best[0] is not None:
            return best[0], best[1], best[3], best[4]
        if best:
            # A function defined in a class body is a member of that class.
            around = [c for c in self.classes() if c[1] < best[2] < c[2]]
            cls = max(around, key=lambda c: c[1])[0] if around else None
            return cls, best[1], best[3], best[4]
        return self.inline_member(pos)

    def inline_member(self, pos):
        for name, start, end in self.classes():
            if start < pos < end:
                inner = [c for c in self.classes() if start < c[1] and c[2] <= end and c[1] < pos < c[2]]
                if inner:
                    name, start, end = max(inner, key=lambda c: c[1])
                head = re.finditer(r"(~?\w+)\s*\(", self.code[start:pos])
                fn = None
                for h in head:
                    fn = (h.group(1), start + h.end() - 1)
                return name, fn[0] if fn else None, fn[1] if fn else start, start
        return None, None, None, None


class Tree:
    def __init__(self, root):
        self.sources = [Source(root, path) for rel, path in product_sources(root) if rel != "."]

    def destructor(self, cls):
        """(source, body open, body end) of the class's destructor, or None."""
        for s in self.sources:
            for f in s.functions():
                if f[0] == cls and f[1] == "~" + cls:
                    return s, f[4], f[5]
            for name, start, end in s.classes():
                if name != cls:
                    continue
                for m in re.finditer(r"~" + re.escape(cls) + r"\s*\(\s*\)", s.code[start:end]):
                    close = start + m.end()
                    open_brace = body_start(s.code, close)
                    if open_brace >= 0 and open_brace < end:
                        return s, open_brace, matching(s.code, open_brace, "{", "}")
        return None

    def member_removes(self, cls, name):
        for s in self.sources:
            for f in s.functions():
                if f[0] == cls and f[1] == name and REMOVAL.search(s.code, f[4], f[5]):
                    return True
        return False

    def removal(self, cls):
        """Where the class's destructor leaves the receiver table, or None."""
        d = self.destructor(cls)
        if not d:
            return None
        s, start, end = d
        m = REMOVAL.search(s.code, start, end)
        if m:
            return "%s:%d" % (s.rel, s.line(m.start()))
        for call in re.finditer(r"(?<![\w.>:])(\w+)\s*\(", s.code[start:end]):
            if self.member_removes(cls, call.group(1)):
                return "%s:%d (%s)" % (s.rel, s.line(start + call.start()), call.group(1))
        return None

    def declared_class(self, source, name, start, pos):
        """The class a receiver variable or member is declared with, looked
        for in the function before the call, then in the tree's headers."""
        patterns = [
            r"auto\s*\*?\s*" + re.escape(name) + r"\s*=\s*new\s+(\w+)",
            r"\b" + re.escape(name) + r"\s*=\s*new\s+(\w+)",
            r"(?:QPointer|QSharedPointer|std::unique_ptr|std::shared_ptr)\s*<\s*(\w+)\s*>\s*" + re.escape(name) + r"\b",
            r"(\w+)\s*\*\s*(?:const\s+)?" + re.escape(name) + r"\b",
        ]
        scope = source.code[start:pos]
        for p in patterns:
            found = [m.group(1) for m in re.finditer(p, scope) if m.group(1) not in {"auto", "const", "return"}]
            if found:
                return found[-1]
        if re.fullmatch(r"m_\w+|\w+_", name):
            for s in self.sources:
                if not s.rel.endswith((".h", ".hpp")):
                    continue
                for p in patterns[2:]:
                    m = re.search(p + r"\s*(?:=[^;]*)?;", s.code)
                    if m and m.group(1) not in {"auto", "const"}:
                        return m.group(1)
        return None

    def receivers(self):
        """(source, line, call, receiver text, class or None, problem or None)."""
        call_re = re.compile(r"(?:->|\.)\s*(" + "|".join(CALLS) + r")\s*\(")
        out = []
        for s in self.sources:
            for m in call_re.finditer(s.code):
                name = m.group(1)
                index, count = CALLS[name]
                args = split_args(s.code, m.end() - 1)
                if count is not None and len(args) != count:
                    continue
                if not args:
                    continue
                receiver = args[-1] if index is None else (args[index] if index < len(args) else "")
                receiver = re.sub(r"\s+", " ", receiver)
                receiver = re.sub(r"^(?:static_cast<\s*QObject\s*\*\s*>\s*\((.*)\))$", r"\1", receiver).strip()
                line = s.line(m.start())
                if receiver in NULL_RECEIVERS:
                    continue
                cls, fn, params, body = s.enclosing(m.start())
                if receiver == "this":
                    if not cls:
                        out.append((s, line, name, receiver, None, "`this` outside a member function"))
                    else:
                        out.append((s, line, name, receiver, cls, None))
                    continue
                if not re.fullmatch(r"[A-Za-z_]\w*", receiver):
                    out.append((s, line, name, receiver, None, "a receiver the scan cannot follow"))
                    continue
                if params is not None:
                    head = s.code[params:body]
                    if re.search(r"QObject\s*\*\s*" + re.escape(receiver) + r"\b", head):
                        if (cls, fn) in FORWARDERS:
                            continue
                        out.append((s, line, name, receiver, None,
                                    "forwards its caller's receiver; only the device session may"))
                        continue
                start = params if params is not None else 0
                declared = self.declared_class(s, receiver, start, m.start())
                if not declared or declared == "QObject":
                    out.append((s, line, name, receiver, None, "a receiver whose class the scan cannot tell"))
                else:
                    out.append((s, line, name, receiver, declared, None))
        return out


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    ap.add_argument("--list", action="store_true", help="print every receiver site with its class and removal")
    args = ap.parse_args(argv)
    tree = Tree(os.path.abspath(args.root))
    findings = []
    removals = {}
    for s, line, call, receiver, cls, problem in tree.receivers():
        where = "%s:%d" % (s.rel, line)
        if problem:
            findings.append("%s: %s receiver %s: %s" % (where, call, receiver, problem))
            continue
        if cls not in removals:
            removals[cls] = tree.removal(cls)
        removed = removals[cls]
        if args.list:
            print("%s\t%s\t%s\t%s\t%s" % (where, call, receiver, cls, removed or "NOT REMOVED"))
        if not removed:
            findings.append("%s: %s passes %s (a %s) as receiver, but no destructor of %s calls "
                            "kvDevWrap::RemoveWebRemoteMap(this)" % (where, call, receiver, cls, cls))
    for f in findings:
        print(f, file=sys.stderr if args.list else sys.stdout)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
