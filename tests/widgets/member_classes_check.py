#!/usr/bin/env python3
"""Every member listed in member_classes.txt is made with its class.

The list names, for each member or form object that the forms give one of the
client's own classes, the source that builds it, the class that owns it, the
member and the class. The check reads that source (and the header that
declares the owner) and finds every place the owner makes the member:

  m = new X(...)              m(new X(...)) in an initialiser list
  m = kvform::field<X>(...)   m.reset(new X(...)), m = std::make_unique<X>()
  v = new X(...); v->setObjectName("m")     (also through a table of names)
  v = new X(...); ... m = v;
  m = helper(...)             a function of the same sources that returns new X
  X m;                        held by value in the owner

Each must be X, or a class derived from X (the class hierarchy is read from
every product source). Where nothing makes it in these sources (made by an
installer elsewhere, or by a hook), the declared pointer type must be X or
derived from it; a row may also name the installer's file and function
("via file function") that makes it.

The list has three sections:
  [made]      file | owner | member | class [| via file function]
  [absent]    owner | member | class | why the owner builds no member of that name
              (owner "-": no product code holds the name)
  [to mend]   file | owner | member | class | what is wrong
A [to mend] row must still fail (a mended one moves to [made]); an [absent]
member must not be built (once it is, it moves to [made]).

usage: member_classes_check.py [--root DIR] [--data FILE] [--self-test]
"""
import argparse
import bisect
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
DEFAULT_DATA = os.path.join(HERE, "member_classes.txt")

SKIPPED_TOPS = {"tests", "tools", "bench", "build", "docs", "resources", "scripts", "cmake", "node_modules"}

# ---------------------------------------------------------------- sources

_TOKEN = re.compile(r'//[^\n]*|/\*.*?\*/|R"([^(\s]{0,16})\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'',
                    re.S)


def strip_comments(text):
    """The text with comments blanked (newlines kept), literals kept."""
    def blank(m):
        s = m.group(0)
        if s.startswith("//") or s.startswith("/*"):
            return re.sub(r"[^\n]", " ", s)
        return s
    return _TOKEN.sub(blank, text)


def is_build_folder(root, top):
    return top.startswith("build") or os.path.exists(os.path.join(root, top, "CMakeCache.txt"))


def product_files(root):
    out = []
    for top in sorted(os.listdir(root)):
        path = os.path.join(root, top)
        if not os.path.isdir(path) or top in SKIPPED_TOPS or top.startswith(".") or is_build_folder(root, top):
            continue
        for folder, _, files in os.walk(path):
            for f in files:
                if f.endswith((".cpp", ".h")):
                    out.append(os.path.relpath(os.path.join(folder, f), root))
    return sorted(out)


class Tree:
    def __init__(self, root, files=None, texts=None):
        self.root = root
        self._texts = dict(texts or {})
        self.files = sorted(files if files is not None else (self._texts.keys() if texts else product_files(root)))
        self._bases = None
        self._defined_in = None

    def text(self, rel):
        if rel not in self._texts:
            try:
                with open(os.path.join(self.root, rel), encoding="utf-8", errors="replace") as f:
                    self._texts[rel] = strip_comments(f.read())
            except OSError:
                self._texts[rel] = None
        return self._texts[rel]

    # -- the class hierarchy
    _CLASS = re.compile(r"\b(?:class|struct)\s+(?:[A-Z_][A-Z0-9_]*_EXPORT\s+|Q_DECL_EXPORT\s+|alignas\(\w+\)\s+)?"
                        r"(\w+)\s*(?:final\s*)?(?::\s*([^{;]*))?\{")
    _ALIAS = re.compile(r"\busing\s+(\w+)\s*=\s*([\w:]+)\s*;|\btypedef\s+(?:struct\s+|class\s+)?([\w:]+)\s+(\w+)\s*;")

    def _index(self):
        self._bases = {}
        self._defined_in = {}
        for rel in self.files:
            t = self.text(rel) or ""
            for m in self._CLASS.finditer(t):
                name = m.group(1)
                self._defined_in.setdefault(name, []).append((rel, m.start()))
                bases = re.sub(r"<[^<>]*(?:<[^<>]*>[^<>]*)*>", "", m.group(2) or "")
                for b in bases.split(","):
                    b = re.sub(r"\b(public|protected|private|virtual)\b", "", b).strip().split("::")[-1].strip()
                    if re.match(r"^\w+$", b):
                        self._bases.setdefault(name, set()).add(b)
            for m in self._ALIAS.finditer(t):
                alias, target = (m.group(1), m.group(2)) if m.group(1) else (m.group(4), m.group(3))
                self._bases.setdefault(alias, set()).add(target.split("::")[-1])

    def bases(self):
        if self._bases is None:
            self._index()
        return self._bases

    def definitions(self, cls):
        if self._defined_in is None:
            self._index()
        return self._defined_in.get(cls, [])

    def derives(self, cls, target, seen=None):
        if cls == target:
            return True
        seen = seen if seen is not None else set()
        if cls in seen:
            return False
        seen.add(cls)
        return any(self.derives(b, target, seen) for b in self.bases().get(cls, ()))


# ---------------------------------------------------------------- scopes

def matching_brace(t, open_at):
    depth = 0
    for i in range(open_at, len(t)):
        c = t[i]
        if c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
            if depth == 0:
                return i
        elif c == '"' or c == "'":
            m = _TOKEN.match(t, i)
            if m:
                # skip the literal; the loop's index cannot jump, so recurse on the rest
                return _matching_after_literal(t, m.end(), depth)
    return len(t) - 1


def _matching_after_literal(t, start, depth):
    i = start
    while i < len(t):
        c = t[i]
        if c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
            if depth == 0:
                return i
        elif c == '"' or c == "'":
            m = _TOKEN.match(t, i)
            if m:
                i = m.end()
                continue
        i += 1
    return len(t) - 1


def class_body(t, cls):
    """(start, end) of the body of `class cls` in t, or None."""
    m = re.search(r"\b(?:class|struct)\s+(?:[A-Z_][A-Z0-9_]*_EXPORT\s+)?%s\b\s*(?:final\s*)?(?::[^{;]*)?\{"
                  % re.escape(cls), t)
    if not m:
        return None
    end = matching_brace(t, m.end() - 1)
    return (m.start(), end + 1)


_SPANS = {}


def method_spans(t, cls):
    """(start, end) of each definition of a function of cls in t, with its initialiser list."""
    key = (id(t), len(t), cls)
    if key not in _SPANS:
        _SPANS[key] = _method_spans(t, cls)
    return list(_SPANS[key])


def _method_spans(t, cls):
    spans = []
    # definitions start a line: "Type Class::name(" or "Class::Class("
    for m in re.finditer(r"^(?:[\w<][\w:<>,*& \t]*[\s*&])?%s\s*::\s*~?\w+\s*\(" % re.escape(cls), t, re.M):
        # the parameter list
        depth = 0
        i = m.end() - 1
        while i < len(t):
            if t[i] == "(":
                depth += 1
            elif t[i] == ")":
                depth -= 1
                if depth == 0:
                    break
            i += 1
        j = i + 1
        # up to the body: an initialiser list's items take parentheses or braces
        body = None
        while j < len(t):
            c = t[j]
            if c == ";":
                break
            if c == "(":
                depth = 0
                while j < len(t):
                    if t[j] == "(":
                        depth += 1
                    elif t[j] == ")":
                        depth -= 1
                        if depth == 0:
                            break
                    j += 1
            elif c == "{":
                k = j - 1
                while k > 0 and t[k] in " \t\n":
                    k -= 1
                word = re.search(r"(\w+)$", t[max(0, k - 40):k + 1])
                if word and word.group(1) not in ("const", "override", "final", "noexcept"):
                    j = matching_brace(t, j)  # a braced initialiser of a member
                else:
                    body = j
                    break
            j += 1
        if body is not None:
            spans.append((m.start(), matching_brace(t, body) + 1))
    return spans


def blank_outside(t, spans):
    """t with everything outside the spans blanked (lines kept)."""
    keep = [False] * len(t)
    for a, b in spans:
        for i in range(a, min(b, len(t))):
            keep[i] = True
    return "".join(c if keep[i] or c == "\n" else " " for i, c in enumerate(t))


# ---------------------------------------------------------------- makings

SMART = {"QPointer", "QScopedPointer", "QSharedPointer", "unique_ptr", "shared_ptr", "QWeakPointer", "weak_ptr"}
CONTAINERS = {"QList", "QVector", "vector", "list", "QMap", "QHash", "map", "array", "QSet", "deque", "QQueue",
              "optional", "std", "QVarLengthArray"}
NOT_TYPES = {"return", "delete", "else", "case", "goto", "throw", "emit", "new", "class", "struct", "using",
             "typedef", "auto", "const", "public", "private", "protected", "enum", "signals", "slots", "if", "while",
             "for", "switch", "sizeof", "co_return", "Q_EMIT"}
NAME_ARG = r'(?:QStringLiteral\s*\(|QLatin1String\s*\(|QString\s*\(|QString::fromLatin1\s*\()?\s*"%s"'


def line_of(t, pos):
    return t.count("\n", 0, pos) + 1


def _cls(name):
    return name.split("::")[-1]


def made_by_function(t, func, depth=0):
    """(pos, class) of what a function defined in t returns when it returns new X."""
    out = []
    for m in re.finditer(r"(?:^|[\s*&:])%s\s*\([^;{]*\)\s*(?:const\s*)?(?:->\s*[\w:<>*\s]+)?\{" % re.escape(func),
                         t, re.M):
        start = m.end() - 1
        end = matching_brace(t, start)
        body = t[start:end]
        for r in re.finditer(r"\breturn\s+new\s+([\w:]+)", body):
            out.append((start + r.start(), _cls(r.group(1))))
        for r in re.finditer(r"\breturn\s+(\w+)\s*;", body):
            v = re.escape(r.group(1))
            made = list(re.finditer(r"(?<![\w.>])%s\s*=\s*new\s+([\w:]+)" % v, body[:r.start()]))
            if made:
                out.append((start + made[-1].start(), _cls(made[-1].group(1))))
            elif depth < 2:
                for call in re.finditer(r"(?<![\w.>])%s\s*=\s*(\w+)\s*\(" % v, body[:r.start()]):
                    out += made_by_function(t, call.group(1), depth + 1)
    return out


def made_via(t, name):
    """(pos, class) of what an installer makes: a function of that name that
    returns new X, or a call of that name whose arguments make new X (in a
    lambda, or in a variable made before the call)."""
    out = list(made_by_function(t, name))
    for call in re.finditer(r"\b%s\s*\(" % re.escape(name), t):
        depth = 0
        i = call.end() - 1
        while i < len(t):
            if t[i] == "(":
                depth += 1
            elif t[i] == ")":
                depth -= 1
                if depth == 0:
                    break
            i += 1
        args = t[call.end():i]
        out += [(call.end() + m.start(), _cls(m.group(1))) for m in re.finditer(r"\bnew\s+([\w:]+)", args)]
        for ident in set(re.findall(r"\b([A-Za-z_]\w*)\b", args)):
            made = list(re.finditer(r"(?<![\w.>])%s\s*=\s*new\s+([\w:]+)" % re.escape(ident), t[:call.start()]))
            if made:
                out.append((made[-1].start(), _cls(made[-1].group(1))))
    return out


class Near:
    """The lines of t within `around` lines of one naming m, as a short text
    (the shapes below need the name), with the way back to t's lines and
    offsets."""

    def __init__(self, t, m, around=2):
        lines = t.split("\n")
        starts = []
        at = 0
        for line in lines:
            starts.append(at)
            at += len(line) + 1
        keep = set()
        for i, line in enumerate(lines):
            if m in line:
                keep.update(range(max(0, i - around), min(len(lines), i + around + 1)))
        self.lines = sorted(keep)
        self.text = "\n".join(lines[i] for i in self.lines)
        self._starts = starts
        self._short = []
        at = 0
        for i in self.lines:
            self._short.append(at)
            at += len(lines[i]) + 1

    def line(self, pos):
        """t's line (1-based) of an offset in the short text."""
        return self.lines[bisect.bisect_right(self._short, pos) - 1] + 1

    def offset(self, pos):
        """t's offset of an offset in the short text."""
        k = bisect.bisect_right(self._short, pos) - 1
        return self._starts[self.lines[k]] + pos - self._short[k]


def makings(t, m, full=None):
    """(line, class, shape) of each place the scoped text t makes m; full is
    the unscoped text, where helpers and name tables may live."""
    full = full if full is not None else t
    M = re.escape(m)
    out = []
    whole = t
    short = Near(t, m)
    t = short.text
    # the member itself, or a form's member ("ui->m", "f.m")
    at = r"(?<![\w.>])(?:\w+\s*(?:->|\.)\s*)?%s" % M
    direct = [
        ("new", at + r"\s*=\s*new\s+([\w:]+)"),
        ("helper", at + r"\s*=\s*[\w:]+\s*<\s*([\w:]+)\s*>\s*\("),
        ("wrapped", at + r"\s*=\s*[\w:]+\s*\(\s*new\s+([\w:]+)"),
        ("initialiser", r"(?<![.>\w])%s\s*[({]\s*new\s+([\w:]+)" % M),
        ("reset", at + r"\s*(?:\.|->)\s*reset\s*\(\s*new\s+([\w:]+)"),
        ("form field", r"<\s*([\w:]+)\s*>\s*\([^;]*" + NAME_ARG % M),
    ]
    for shape, p in direct:
        for x in re.finditer(p, t, re.M):
            if _cls(x.group(1)) not in NOT_TYPES:
                out.append((short.line(x.start()), _cls(x.group(1)), shape))
    # held by value
    for x in re.finditer(r"^[ \t]*(?:mutable\s+|static\s+|inline\s+|const\s+)*([\w:]+)(\s*<(?:[^<>;]|<[^<>;]*>)*>)?"
                         r"\s+%s\s*(?:[;={]|\[)" % M, t, re.M):
        c = _cls(x.group(1))
        if c not in NOT_TYPES and c not in SMART and c not in CONTAINERS:
            out.append((short.line(x.start()), c, "value"))

    def made_before(var, upto, alias=True):
        v = re.escape(var)
        made = list(re.finditer(r"(?<![\w.>])%s\s*(?:=\s*new\s+|\(\s*new\s+|\{\s*new\s+)([\w:]+)" % v,
                                whole[:upto]))
        if made:
            return made[-1]
        # one step through "m_edit = edit;"
        copied = list(re.finditer(r"(?<![\w.>])%s\s*=\s*(\w+)\s*;" % v, whole[:upto]))
        if alias and copied:
            return made_before(copied[-1].group(1), copied[-1].start(), False)
        return None

    # an object that gets the name
    for x in re.finditer(r"\b(\w+(?:(?:->|\.)\w+)*)\s*(?:->|\.)\s*setObjectName\s*\(\s*" + NAME_ARG % M, t):
        y = made_before(x.group(1), short.offset(x.start()))
        if y:
            out.append((line_of(whole, y.start()), _cls(y.group(1)), "object name"))
    # a name out of a table of names: k[] = {..., "m", ...}; v->setObjectName(...k[i]...)
    for x in re.finditer(r"\b(\w+)\s*\[[^\]]*\]\s*=\s*\{[^{}]*\"%s\"" % M, full):
        arr = re.escape(x.group(1))
        for y in re.finditer(r"\b(\w+)\s*(?:->|\.)\s*setObjectName\s*\([^;]*\b%s\s*\[" % arr, whole):
            z = made_before(y.group(1), y.start())
            if z:
                out.append((line_of(whole, z.start()), _cls(z.group(1)), "table of names"))
    # m = v; after v = new X
    for x in re.finditer(at + r"\s*=\s*(\w+)\s*;", t):
        y = made_before(x.group(1), short.offset(x.start()))
        if y:
            out.append((line_of(whole, y.start()), _cls(y.group(1)), "assigned"))
    # m = helper(...): a function of these sources that returns new X
    for x in re.finditer(at + r"\s*=\s*(\w+)\s*\(", t):
        func = x.group(1)
        if func in NOT_TYPES or func in ("new", "qobject_cast", "static_cast", "dynamic_cast"):
            continue
        for pos, c in made_by_function(full, func):
            out.append((short.line(x.start()), c, "made by %s" % func))
    return sorted(set(out))


def declarations(t, m):
    """(line, class) of pointer, reference, smart pointer or list declarations of m."""
    M = re.escape(m)
    short = Near(t, m, 0)
    t = short.text
    out = [(short.line(x.start()), _cls(x.group(1))) for x in
           re.finditer(r"\b([\w:]+)\s*[*&]\s*(?:const\s+)?%s\s*(?:[;={]|\[)" % M, t)]
    out += [(short.line(x.start()), _cls(x.group(1))) for x in
            re.finditer(r"\b(?:QList|QVector|std::vector|std::list|QSet)\s*<\s*([\w:]+)\s*\*?\s*>\s*%s\s*(?:[;={]|\[)"
                        % M, t)]
    out += [(short.line(x.start()), _cls(x.group(1))) for x in
            re.finditer(r"\b(?:QPointer|QScopedPointer|QSharedPointer|std::unique_ptr|std::shared_ptr|unique_ptr|"
                        r"shared_ptr)\s*<\s*([\w:]+)\s*(?:,[^>]*)?>\s*%s\s*(?:[;={]|\[)" % M, t)]
    return [d for d in out if d[1] not in NOT_TYPES]


# ---------------------------------------------------------------- one row

class Row:
    def __init__(self, section, fields, where):
        self.section = section
        self.where = where
        if section == "absent":
            self.owner, self.member, self.cls, self.reason = fields[0], fields[1], fields[2], fields[3]
            self.file = None
            self.via = None
        else:
            self.file, self.owner, self.member, self.cls = fields[:4]
            self.via = None
            self.reason = None
            if section == "made" and len(fields) > 4:
                via = fields[4].split()
                if len(via) == 3 and via[0] == "via":
                    self.via = (via[1], via[2])
            if section == "to mend":
                self.reason = fields[4] if len(fields) > 4 else ""


def defining_classes(t):
    """The classes whose functions a text defines, or whose bodies it holds."""
    names = set(re.findall(r"^(?:[\w<][\w:<>,*& \t]*[\s*&])?(\w+)\s*::\s*~?\w+\s*\(", t, re.M))
    names.update(m.group(1) for m in Tree._CLASS.finditer(t))
    return names


def blank_spans(t, spans):
    """t with the spans blanked (lines kept)."""
    parts = []
    at = 0
    for a, b in spans:
        if b <= at:
            continue
        a = max(a, at)
        parts.append(t[at:a])
        parts.append(re.sub(r"[^\n]", " ", t[a:b]))
        at = b
    parts.append(t[at:])
    return "".join(parts)


def scoped_texts(tree, row):
    """[(file, scoped text, full text)]: the row's file and the owner's header,
    without the functions and bodies of other classes (free functions, lambdas
    and the owner's own code stay)."""
    key = (row.file, row.owner)
    cache = tree.__dict__.setdefault("_scoped", {})
    if key not in cache:
        cache[key] = _scoped_texts(tree, row)
    return cache[key]


def _scoped_texts(tree, row):
    files = [row.file]
    stem = os.path.splitext(row.file)[0]
    for ext in (".h", ".cpp"):
        if stem + ext not in files and tree.text(stem + ext) is not None:
            files.append(stem + ext)
    if row.owner != "-":
        for rel, _ in tree.definitions(row.owner):
            if rel not in files:
                files.append(rel)
    out = []
    for rel in files:
        t = tree.text(rel)
        if t is None:
            continue
        if row.owner == "-":
            out.append((rel, t, t))
            continue
        own = method_spans(t, row.owner)
        body = class_body(t, row.owner)
        if body:
            own.append(body)
        others = []
        for cls in defining_classes(t) - {row.owner}:
            others += method_spans(t, cls)
            b = class_body(t, cls)
            if b and not any(a <= b[0] and b[1] <= e for a, e in own):
                others.append(b)
        # what lies inside the owner's own code stays even inside another span
        cut = sorted((a, b) for a, b in others if not any(x <= a and b <= y for x, y in own))
        if rel != row.file and not own:
            continue
        out.append((rel, blank_spans(t, cut), t))
    return out


def judge(tree, row):
    """(ok, message): whether the member is made with its class, and where it is not."""
    if tree.text(row.file) is None:
        return False, "%s: no such file" % row.file
    if row.owner != "-" and not tree.definitions(row.owner):
        return False, "%s: the class %s is defined nowhere" % (row.file, row.owner)
    made = []
    declared = []
    for rel, t, full in scoped_texts(tree, row):
        made += [(rel, line, c, shape) for line, c, shape in makings(t, row.member, full)]
        declared += [(rel, line, c) for line, c in declarations(t, row.member)]
    if not declared:
        # a form struct or a helper declares it outside the owner's code
        for rel, t, full in scoped_texts(tree, row):
            declared += [(rel, line, c) for line, c in declarations(full, row.member)]
    if row.via:
        vt = tree.text(row.via[0])
        if vt is None:
            return False, "%s: no such file (via)" % row.via[0]
        via = [(row.via[0], line_of(vt, pos), c, "made by %s" % row.via[1]) for pos, c in made_via(vt, row.via[1])]
        if not any(tree.derives(x[2], row.cls) for x in via):
            return False, "%s: %s makes no %s for %s" % (row.via[0], row.via[1], row.cls, row.member)
        return True, ""
    if made:
        wrong = [x for x in made if not tree.derives(x[2], row.cls)]
        if wrong:
            rel, line, c, shape = wrong[0]
            return False, "%s:%d: %s is made as %s (%s), not as %s" % (rel, line, row.member, c, shape, row.cls)
        return True, ""
    if declared:
        wrong = [x for x in declared if not tree.derives(x[2], row.cls)]
        if wrong:
            rel, line, c = wrong[0]
            return False, "%s:%d: %s is declared as %s and made nowhere in these sources; it must be a %s" % (
                rel, line, row.member, c, row.cls)
        return True, ""
    return False, "%s: %s no longer made or declared by %s" % (row.file, row.member, row.owner)


# ---------------------------------------------------------------- the list

def read_rows(path):
    rows = []
    problems = []
    section = None
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            s = line.strip()
            if not s or s.startswith("#"):
                continue
            m = re.match(r"^\[(made|absent|to mend)\]$", s)
            if m:
                section = m.group(1)
                continue
            fields = [x.strip() for x in s.split("|")]
            where = "%s:%d" % (os.path.basename(path), n)
            need = {"made": 4, "absent": 4, "to mend": 5}.get(section)
            if need is None or len(fields) < need or any(not x for x in fields[:need]):
                problems.append("%s: malformed row: %s" % (where, s))
                continue
            rows.append(Row(section, fields, where))
    return rows, problems


def check(tree, rows):
    """The failures, one a line."""
    failures = []
    seen = set()
    words = None
    for r in rows:
        key = (r.section == "absent", r.file, r.owner, r.member, r.cls)
        if key in seen:
            failures.append("%s: listed twice: %s %s" % (r.where, r.file or "", r.member))
        seen.add(key)
        if r.section == "absent":
            if len(r.reason) < 20:
                failures.append("%s: %s: give the reason it is not built" % (r.where, r.member))
            if r.owner == "-":
                if words is None:
                    words = set()
                    for rel in tree.files:
                        words.update(re.findall(r"\w+", tree.text(rel) or ""))
                if r.member in words:
                    failures.append("%s: %s (%s) is in the product code now: list where it is made" % (
                        r.where, r.member, r.cls))
            elif not tree.definitions(r.owner):
                failures.append("%s: the class %s is defined nowhere" % (r.where, r.owner))
            else:
                for rel, _ in tree.definitions(r.owner)[:1]:
                    row = Row("made", [rel, r.owner, r.member, r.cls], r.where)
                    if any(makings(t, r.member, full) or declarations(t, r.member)
                           for _, t, full in scoped_texts(tree, row)):
                        failures.append("%s: %s builds %s now: list where it is made" % (r.where, r.owner, r.member))
            continue
        if not tree.definitions(r.cls) and not tree.bases().get(r.cls):
            failures.append("%s: the class %s is defined nowhere" % (r.where, r.cls))
            continue
        ok, message = judge(tree, r)
        if r.section == "made" and not ok:
            failures.append(message)
        elif r.section == "to mend":
            if ok:
                failures.append("%s: %s in %s is made as a %s now: move it to [made]" % (
                    r.where, r.member, r.file, r.cls))
            elif len(r.reason) < 20:
                failures.append("%s: %s: say what is wrong" % (r.where, r.member))
    return failures


# ---------------------------------------------------------------- the check itself

def self_test():
    """The shapes the check sees, on made-up sources; returns the failures."""
    texts = {
        "w/Menus.h": "class kvPopMenuWidget : public QMenu {};\n"
                     "class KvFancyMenu : public kvPopMenuWidget {};\n"
                     "class Bar : public QFrame {\n    QMenu *m_pTabMenu = nullptr;\n"
                     "    QMenu *m_pUserMenu = nullptr;\n"
                     "    kvPopMenuWidget *m_pSizeMenu = nullptr;\n    QMenu *m_pHooked = nullptr;\n"
                     "    kvPopMenuWidget m_byValue;\n};\n"
                     "class Other : public QFrame {\n    QMenu *m_pTabMenu = nullptr;\n};\n",
        "w/Menus.cpp": "namespace {\nQMenu *makeMenu(QWidget *p)\n{\n    auto *menu = new KvFancyMenu(p);\n"
                       "    return menu;\n}\n}\n"
                       "Bar::Bar(QWidget *parent) : QFrame(parent), m_pUserMenu(new kvPopMenuWidget(this))\n{\n"
                       "    m_pTabMenu = makeMenu(this);\n}\n"
                       "void Other::build()\n{\n    m_pTabMenu = new QMenu(this);\n"
                       "    auto *b = new QPushButton(this);\n    b->setObjectName(QStringLiteral(\"m_pBtnGo\"));\n}\n"
                       "void Bar::more()\n{\n    m_pUserMenu = new QMenu(this);\n}\n",
        "w/Hooks.cpp": "QMenu *Hooks::createMenu(QWidget *p) { return new KvFancyMenu(p); }\n"
                       "void install()\n{\n    Registry::setMenuMaker([](QWidget *p) { return new KvFancyMenu(p); });\n"
                       "    g_menu = new QMenu;\n    Registry::setPlainMenu(g_menu);\n}\n",
    }
    tree = Tree("/nonexistent", texts=texts)
    cases = [
        # (row fields, section, passes)
        (["w/Menus.cpp", "Bar", "m_pTabMenu", "kvPopMenuWidget"], "made", True),    # through a helper, derived
        (["w/Menus.cpp", "Other", "m_pTabMenu", "kvPopMenuWidget"], "made", False),  # a plain QMenu
        (["w/Menus.cpp", "Bar", "m_pUserMenu", "kvPopMenuWidget"], "made", False),   # a second making is plain
        (["w/Menus.cpp", "Bar", "m_pSizeMenu", "kvPopMenuWidget"], "made", True),    # declared with the class
        (["w/Menus.cpp", "Bar", "m_pHooked", "kvPopMenuWidget"], "made", False),     # declared as the base only
        (["w/Menus.cpp", "Bar", "m_pHooked", "kvPopMenuWidget", "via w/Hooks.cpp createMenu"], "made", True),
        (["w/Menus.cpp", "Bar", "m_pHooked", "kvPopMenuWidget", "via w/Hooks.cpp setMenuMaker"], "made", True),
        (["w/Menus.cpp", "Bar", "m_pHooked", "kvPopMenuWidget", "via w/Hooks.cpp setPlainMenu"], "made", False),
        (["w/Menus.cpp", "Bar", "m_byValue", "kvPopMenuWidget"], "made", True),
        (["w/Menus.cpp", "Other", "m_pBtnGo", "KvClientSvgPushBtn"], "made", False),  # by object name
        (["w/Menus.cpp", "Bar", "m_pGone", "kvPopMenuWidget"], "made", False),
        (["w/Menus.cpp", "Other", "m_pTabMenu", "kvPopMenuWidget", "a plain menu where the form names the styled one"],
         "to mend", True),
        (["w/Menus.cpp", "Bar", "m_pTabMenu", "kvPopMenuWidget", "a plain menu where the form names the styled one"],
         "to mend", False),  # mended: must move
        (["-", "m_pNeverBuilt", "kvPopMenuWidget", "the dialog that holds it is not part of this client"], "absent",
         True),
        (["-", "m_pTabMenu", "kvPopMenuWidget", "the dialog that holds it is not part of this client"], "absent",
         False),
        (["Bar", "m_pOther", "kvPopMenuWidget", "the bar names this menu m_pSizeMenu"], "absent", True),
        (["Bar", "m_pSizeMenu", "kvPopMenuWidget", "the bar names this menu m_pSizeMenu"], "absent", False),
    ]
    failures = []
    for fields, section, passes in cases:
        texts.setdefault("w/KvClientSvgPushBtn.h", "class KvClientSvgPushBtn : public QPushButton {};\n")
        tree = Tree("/nonexistent", texts=texts)
        got = check(tree, [Row(section, fields, "self-test")])
        if bool(got) == passes:
            failures.append("self-test: %s %s: %s" % (section, " | ".join(fields),
                                                      got[0] if got else "passed, should fail"))
    # a failure names the file and line of the plain control
    got = check(Tree("/nonexistent", texts=texts), [Row("made", ["w/Menus.cpp", "Other", "m_pTabMenu",
                                                                 "kvPopMenuWidget"], "self-test")])
    if not got or "w/Menus.cpp:14: m_pTabMenu is made as QMenu" not in got[0]:
        failures.append("self-test: the failure does not name the plain menu's line: %s" % got)
    return failures


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--root", default=DEFAULT_ROOT)
    ap.add_argument("--data", default=DEFAULT_DATA)
    ap.add_argument("--self-test", action="store_true", help="only run the check's own cases")
    args = ap.parse_args()
    failures = self_test()
    if not args.self_test:
        rows, problems = read_rows(args.data)
        failures += problems
        tree = Tree(args.root)
        if len(tree.files) < 500:
            failures.append("the product tree was not found under %s" % args.root)
        else:
            failures += check(tree, rows)
        made = sum(1 for r in rows if r.section == "made")
        mend = [r for r in rows if r.section == "to mend"]
        absent = sum(1 for r in rows if r.section == "absent")
        print("%d members: %d made with their class, %d to mend, %d not built" % (len(rows), made, len(mend), absent))
        for r in mend:
            print("to mend: %s  %s (%s): %s" % (judge(tree, r)[1], r.member, r.cls, r.reason))
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
