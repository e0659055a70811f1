#!/usr/bin/env python3
"""Finds every string id that product code shows and checks that the English
table has a text for it.

An id reaches `LoadStringFromID` as a literal, a named constant (constexpr,
const, enum, #define), an element of a table of ids, a field of a table of
records (a table declared in a function is that function's alone), the return
value of a function, or through a helper that takes the id, or a whole list
of ids, as a parameter (a function, member, override, lambda or #define whose
parameter flows into `LoadStringFromID` or into another such helper; a lambda
or a member function connected to a signal takes what the signal's emitters
send). A helper's calls are those of the files that see its declaration,
also one the calling file writes itself; a member function takes only the
calls made on its own class, a class derived from it or through a base,
never those of a same-named function of another class. The scan follows
each of these back to the integers they can hold. An id written as a
base constant plus a counter takes every value the counter can have: a loop's
range, a guard's bounds, the days of a week. 0 and negative values are the
code's own "no text", which every use checks before the lookup.

Every argument it cannot follow back to integers is reported, unless
`string_ids_known.txt` says which ids it can show: the check then stays
complete, and a new form of use has to be taught to it or listed there. A
listed use the scan no longer needs is reported too.

Exit status 0 when every id found has a text and every argument is
accounted for; 1 otherwise, with one line per finding. With --uses it first
prints the review table of every id with its text and each place that shows
it (docs/building.md).
"""
import argparse
import os
import re
import sys
from collections import defaultdict

# Folders of the tree that are not product code (tools run only while the
# client is built).
NOT_PRODUCT = {"tests", "bench", "build", "tools", "docs", "scripts", "cmake"}
SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".cc", ".cxx", ".inc")
# The lookup itself and its own definition are not uses.
LOOKUP = "LoadStringFromID"
MAX_DEPTH = 8

INT_TYPES = (r"(?:unsigned\s+int|unsigned|int|short|long|uint|quint16|quint32|qint32|qint16|"
             r"int32_t|uint32_t|int16_t|uint16_t|size_t|std::size_t)")
IDENT = r"[A-Za-z_][A-Za-z0-9_]*"
QUAL = r"(?:[A-Za-z_][A-Za-z0-9_]*::)*[A-Za-z_][A-Za-z0-9_]*"
KEYWORDS = {"if", "for", "while", "switch", "return", "catch", "sizeof", "else", "do", "case",
            "new", "delete", "throw", "static_cast", "reinterpret_cast", "const_cast",
            "decltype", "alignof", "noexcept", "operator", "defined", "Q_ASSERT", "emit"}


# ---------------------------------------------------------------------------------------------
# Source text


def strip_code(text):
    """Blanks comments and the contents of string and character literals,
    keeping every offset and line break."""
    out = list(text)
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if c == "/" and i + 1 < n and text[i + 1] == "/":
            j = text.find("\n", i)
            j = n if j < 0 else j
            for k in range(i, j):
                out[k] = " "
            i = j
        elif c == "/" and i + 1 < n and text[i + 1] == "*":
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            for k in range(i, j):
                if out[k] != "\n":
                    out[k] = " "
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            end = n if end < 0 else end + len(m.group(1)) + 2
            for k in range(i + 2, end - 1):
                if out[k] != "\n":
                    out[k] = " "
            i = end
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum():
                i += 1  # digit separator 1'000
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            for k in range(i + 1, min(j, n)):
                out[k] = " "
            i = j + 1
        else:
            i += 1
    return "".join(out)


class Source:
    def __init__(self, root, path):
        self.path = path
        self.rel = os.path.relpath(path, root)
        with open(path, encoding="utf-8", errors="replace") as f:
            self.raw = f.read()
        self.code = strip_code(self.raw)
        self.includes = set(os.path.basename(m.group(1)) for m in
                            re.finditer(r'#\s*include\s*"([^"]+)"', self.raw))
        self._lines = None
        self._blocks = None

    def line_of(self, pos):
        if self._lines is None:
            self._lines = [m.start() for m in re.finditer("\n", self.code)]
        import bisect
        return bisect.bisect_left(self._lines, pos) + 1

    def blocks(self):
        """(open, close) offsets of every {...} block, outermost first."""
        if self._blocks is None:
            stack = []
            blocks = []
            for m in re.finditer(r"[{}]", self.code):
                if m.group() == "{":
                    stack.append(m.start())
                elif stack:
                    blocks.append((stack.pop(), m.start()))
            blocks.sort()
            self._blocks = blocks
        return self._blocks

    def enclosing_blocks(self, pos):
        """Blocks holding pos, innermost first."""
        return [b for b in reversed(self.blocks()) if b[0] < pos <= b[1]]


def match_close(code, open_pos):
    """Offset of the bracket closing the one at open_pos."""
    pairs = {"(": ")", "[": "]", "{": "}"}
    stack = [pairs[code[open_pos]]]
    i = open_pos + 1
    while i < len(code):
        c = code[i]
        if c in pairs:
            stack.append(pairs[c])
        elif c in ")]}":
            if not stack or c != stack[-1]:
                return -1
            stack.pop()
            if not stack:
                return i
        i += 1
    return -1


def bracketed_matches(pat, code):
    """(match, open, close) of each match of pat, which ends at an opening
    bracket, whose bracket closes."""
    for m in pat.finditer(code):
        open_pos = m.end() - 1
        close = match_close(code, open_pos)
        if close >= 0:
            yield m, open_pos, close


def split_top(text, sep=","):
    """Splits at sep where no bracket is open."""
    parts = []
    depth = 0
    angle = 0
    cur = []
    for i, c in enumerate(text):
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "<" and depth == 0 and re.search(r"(QPair|pair|QVector|QList|vector|array|QMap|QHash|map|tuple|initializer_list|QSet|set|static_cast|const_cast|reinterpret_cast)\s*$", "".join(cur)):
            angle += 1
        elif c == ">" and angle > 0 and depth == 0:
            angle -= 1
        if c == sep and depth == 0 and angle == 0:
            parts.append("".join(cur))
            cur = []
        else:
            cur.append(c)
    parts.append("".join(cur))
    return parts


def strip_parens(expr):
    expr = expr.strip()
    while expr.startswith("(") and match_close(expr, 0) == len(expr) - 1:
        expr = expr[1:-1].strip()
    return expr


def bracket_walk(text):
    """(index, character, depth) of each character of text, depth the number
    of brackets open just after it."""
    depth = 0
    for i, c in enumerate(text):
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        yield i, c, depth


def bracket_walk_back(code, pos, opens, closes):
    """(index, character, depth) of each character before pos, nearest first,
    depth the number of brackets from closes after it that the ones from
    opens after it leave unmatched."""
    depth = 0
    for i in range(pos - 1, -1, -1):
        c = code[i]
        yield i, c, depth
        if c in closes:
            depth += 1
        elif c in opens:
            depth -= 1


def top_level_chars(expr):
    """(index, character) of each character of expr outside every bracket,
    brackets themselves left out."""
    return ((i, c) for i, c, depth in bracket_walk(expr) if depth == 0 and c not in "([{)]}")


def top_ternary(expr):
    """(condition, then, else) of a top-level ?: or None."""
    q = -1
    nested = 0
    for i, c in top_level_chars(expr):
        if c == "?":
            if q < 0:
                q = i
            else:
                nested += 1
        elif c == ":" and q >= 0:
            if expr[i + 1:i + 2] == ":" or expr[i - 1:i] == ":":
                continue  # a scope operator
            if nested:
                nested -= 1
            else:
                return expr[:q], expr[q + 1:i], expr[i + 1:]
    return None


def top_binary(expr, ops):
    """Rightmost top-level binary operator from ops: (left, op, right)."""
    best = None
    for i, c in top_level_chars(expr):
        if c in ops and i > 0:
            prev = expr[:i].rstrip()
            nxt = expr[i + 1:i + 2]
            if nxt in ("+", "-", "=", ">") or expr[i - 1] in "+-" or not prev or prev[-1] in "(,=?:+-*/<>&|!":
                continue
            best = (expr[:i], c, expr[i + 1:])
    return best


def balanced_prefix(text):
    """text up to its first unbalanced closing bracket."""
    for i, c, depth in bracket_walk(text):
        if depth < 0:
            return text[:i]
    return text


def parse_int(text):
    text = text.strip()
    m = re.fullmatch(r"(-\s*)?(0[xX][0-9a-fA-F]+|\d+)[uUlL]*", text)
    if not m:
        return None
    return -int(m.group(2), 0) if m.group(1) else int(m.group(2), 0)


# ---------------------------------------------------------------------------------------------
# The tree's symbols


def product_sources(root):
    """(folder relative to root, path) of each source of the product tree, in a stable order."""
    for d, dirs, files in os.walk(root):
        rel = os.path.relpath(d, root)
        if rel == ".":
            dirs[:] = [x for x in dirs if x not in NOT_PRODUCT and not x.startswith(".")]
        else:
            dirs[:] = [x for x in dirs if not x.startswith(".")]
        # A build folder of any name (build-asan/, build-tsan/) holds generated code.
        dirs[:] = [x for x in dirs if not os.path.exists(os.path.join(d, x, "CMakeCache.txt"))]
        dirs.sort()
        for f in sorted(files):
            if f.endswith(SOURCE_SUFFIXES):
                yield rel, os.path.join(d, f)


class Tree:
    def __init__(self, root):
        self.root = root
        self.sources = [Source(root, path) for _, path in product_sources(root)]
        self.by_base = defaultdict(list)
        self.by_dir = defaultdict(list)
        for s in self.sources:
            self.by_dir[os.path.dirname(s.path)].append(s)
            self.by_base[os.path.basename(s.path)].append(s)
        self._collect_constants()
        self._visible = {}
        self._visible_set = {}

    # Named integer constants: name -> list of (source, offset, expression).
    def _collect_constants(self):
        self.constants = defaultdict(list)
        decl = re.compile(r"(?:^|[;{}\s(])(?:static\s+|inline\s+)*(?:constexpr|const)\s+(?:static\s+)?" + INT_TYPES +
                          r"\s+(" + IDENT + r")\s*(?:=\s*([^;,{}]+?)|\{([^;{}]*)\})\s*[;,]")
        define = re.compile(r"^[ \t]*#[ \t]*define[ \t]+(" + IDENT + r")[ \t]+\(?([0-9]+)\)?[ \t]*$", re.M)
        enum = re.compile(r"\benum\s+(?:class\s+|struct\s+)?(?:" + IDENT + r"\s*)?(?::\s*[\w:\s]+)?\{")
        for s in self.sources:
            for m in decl.finditer(s.code):
                self.constants[m.group(1)].append((s, m.start(1), (m.group(2) or m.group(3) or "").strip()))
            for m in define.finditer(s.code):
                self.constants[m.group(1)].append((s, m.start(1), m.group(2)))
            for m, open_pos, close in bracketed_matches(enum, s.code):
                body = s.code[open_pos + 1:close]
                prev = None
                offset = open_pos + 1
                for item in split_top(body):
                    item_s = item.strip()
                    if item_s:
                        em = re.match(r"(" + IDENT + r")\s*(?:=\s*(.+))?$", item_s, re.S)
                        if em:
                            if em.group(2) is not None:
                                expr = em.group(2).strip()
                            elif prev is None:
                                expr = "0"
                            else:
                                expr = "(" + prev + ") + 1"
                            self.constants[em.group(1)].append((s, offset + item.find(em.group(1)), expr))
                            prev = expr
                    offset += len(item) + 1

    def visible(self, source):
        """Sources whose declarations source can see: itself, the headers it
        includes (two levels), then the folder."""
        if source.path in self._visible:
            return self._visible[source.path]
        seen = [source]
        names = set(source.includes)
        base = os.path.splitext(os.path.basename(source.path))[0]
        for level in range(2):
            more = set()
            for n in names:
                for s in self.by_base.get(n, []):
                    if s not in seen:
                        seen.append(s)
                        more |= s.includes
            names = more
        # a class split over several .cpp files (Name.cpp, Name_part.cpp) shares its header
        for s in self.by_dir[os.path.dirname(source.path)]:
            if s in seen:
                continue
            other = os.path.splitext(os.path.basename(s.path))[0]
            if other == base or other.startswith(base + "_") or base.startswith(other + "_"):
                seen.append(s)
        self._visible[source.path] = seen
        self._visible_set[source.path] = set(id(x) for x in seen)
        return seen

    def sees(self, source, other):
        if source.path not in self._visible_set:
            self.visible(source)
        return id(other) in self._visible_set[source.path]

    def constant(self, name, source):
        """Values a (possibly qualified) constant name has where source uses it."""
        short = name.split("::")[-1]
        defs = self.constants.get(short)
        if not defs:
            return None
        for group in ([d for d in defs if d[0] is source], [d for d in defs if self.sees(source, d[0])]):
            if group:
                break
        else:
            same_dir = [d for d in defs if os.path.dirname(d[0].path) == os.path.dirname(source.path)]
            group = same_dir or defs
        values = set()
        for s, pos, expr in group:
            v = self.const_value(expr, s, 0)
            if v is not None:
                values.add(v)
        return values or None

    def const_value(self, expr, source, depth):
        """Value of a constant expression, or None."""
        if depth > 10:
            return None
        expr = strip_parens(expr)
        expr = re.sub(r"^(?:static_cast<[^>]+>|int|quint32|uint)\s*\((.*)\)$", r"\1", expr, flags=re.S)
        n = parse_int(expr)
        if n is not None:
            return n
        b = top_binary(expr, "+-")
        if b:
            lv = self.const_value(b[0], source, depth + 1)
            rv = self.const_value(b[2], source, depth + 1)
            if lv is not None and rv is not None:
                return lv + rv if b[1] == "+" else lv - rv
            return None
        if re.fullmatch(QUAL, expr):
            short = expr.split("::")[-1]
            defs = self.constants.get(short, [])
            own = [d for d in defs if d[0] is source] or [d for d in defs if self.sees(source, d[0])] or defs
            for s, pos, e in own:
                v = self.const_value(e, s, depth + 1)
                if v is not None:
                    return v
        return None


# ---------------------------------------------------------------------------------------------
# Following an argument back to its ids


class Finding:
    def __init__(self):
        self.ids = defaultdict(set)          # id -> {"path:line", ...}
        self.kinds = defaultdict(set)        # literal / constant / table / helper / computed
        self.unresolved = {}                 # (rel, line, expr) -> reason


class Scanner:
    def __init__(self, tree, known):
        self.tree = tree
        self.known = known
        self.out = Finding()
        self.wrappers_done = set()
        self.known_used = set()
        self._functions = None
        self._callers = {}
        self._structs = {}
        self._slots = None
        self._classes = {}
        self._declares = {}
        self._bases = {}

    def where(self, source, pos):
        return f"{source.rel}:{source.line_of(pos)}"

    def add(self, ids, kind, source, pos):
        for i in ids:
            if i <= 0:
                continue  # "no text" in the code's own tables, which every use checks
            self.out.ids[i].add(self.where(source, pos))
            self.out.kinds[kind].add(i)

    def unresolved(self, source, pos, expr, reason):
        expr = " ".join(expr.split())
        key = (source.rel, expr)
        if key in self.known:
            self.known_used.add(key)
            return
        self.out.unresolved.setdefault(key, (source.line_of(pos), reason))

    # Every call of the lookup in product code.
    def run(self):
        pat = re.compile(r"\b" + LOOKUP + r"\s*\(")
        for s in self.tree.sources:
            if os.path.basename(s.path).startswith("CXmlLanguage."):
                continue  # the lookup's own definition
            for m, open_pos, close in bracketed_matches(pat, s.code):
                arg = s.code[open_pos + 1:close]
                if re.fullmatch(r"\s*(?:int|quint32)\s+" + IDENT + r"\s*", arg):
                    continue  # a declaration of the lookup
                if arg.strip() == "0":
                    self.out.ids[0].add(self.where(s, m.start()))
                    continue
                self.follow(arg, s, m.start(), 0)
        return self.out

    def follow(self, expr, source, pos, depth):
        """Records the ids expr can hold at pos in source."""
        ids, kind, problem = self.eval(expr, source, pos, depth)
        if ids:
            self.add(ids, kind, source, pos)
        if problem:
            self.unresolved(source, pos, expr, problem)

    def eval(self, expr, source, pos, depth):
        """(ids, kind, problem): problem is None when every value was found."""
        expr = strip_parens(expr)
        expr = re.sub(r"^(?:static_cast<\s*" + INT_TYPES + r"\s*>|int|quint32|uint)\s*\((.*)\)$", r"\1", expr, flags=re.S)
        expr = strip_parens(expr)
        if depth > MAX_DEPTH:
            return set(), "helper", "followed too deep"
        if not expr:
            return set(), "literal", "empty"
        if expr.startswith("{") and match_close(expr, 0) == len(expr) - 1:
            return self.eval_list(expr[1:-1], source, pos, depth)
        t = top_ternary(expr)
        if t:
            a = self.eval(t[1], source, pos, depth)
            b = self.eval(t[2], source, pos, depth)
            kind = a[1] if a[0] else b[1]
            return a[0] | b[0], kind, a[2] or b[2]
        n = parse_int(expr)
        if n is not None:
            return {n}, "literal", None
        b = top_binary(expr, "+-")
        if b:
            return self.eval_sum(b, expr, source, pos, depth)
        if re.fullmatch(QUAL, expr):
            if "::" not in expr and self.is_local(expr, source, pos):
                return self.eval_variable(expr, source, pos, depth)
            values = self.tree.constant(expr, source)
            if values is not None:
                return values, "constant", None
            return self.eval_variable(expr, source, pos, depth)
        # table[index]
        m = re.fullmatch(r"(" + QUAL + r")\s*\[[^\[\]]*\]", expr)
        if m:
            return self.eval_table(m.group(1), None, source, pos, depth)
        # an iterator into a mapped table: *it, it.value()
        m = re.fullmatch(r"\*\s*(" + IDENT + r")", expr) or re.fullmatch(r"(" + IDENT + r")\s*(?:\.|->)\s*value\s*\(\s*\)", expr)
        if m and self.iterator_table(m.group(1), source, pos):
            return self.eval_table(self.iterator_table(m.group(1), source, pos), None, source, pos, depth, mapped=True)
        # a field holding a list of ids, any element: it->ids[manner]
        m = re.fullmatch(r"(.+?(?:\.|->)\s*" + IDENT + r")\s*\[[^\[\]]*\]", expr, re.S)
        if m and not re.fullmatch(QUAL, m.group(1)):
            return self.eval(m.group(1), source, pos, depth)
        # table.value(key[, fallback]) / table.at(i) / table.value(key)
        m = re.fullmatch(r"(" + QUAL + r")\s*(?:\.|->)\s*(value|at)\s*\((.*)\)", expr, re.S)
        if m and match_close(expr, m.start(3) - 1) != len(expr) - 1:
            m = None  # table.value(key).toString(): no id
        if m:
            ids, kind, problem = self.eval_table(m.group(1), None, source, pos, depth, mapped=m.group(2) == "value")
            args = split_top(m.group(3))
            if m.group(2) == "value" and len(args) == 2:
                extra = self.eval(args[1], source, pos, depth + 1)
                ids |= extra[0]
                problem = problem or extra[2]
            return ids, kind, problem
        # function call spanning the whole expression
        m = re.match(r"(" + QUAL + r")\s*(?:<[^<>]*>)?\s*\(", expr)
        if m and expr.endswith(")") and match_close(expr, m.end() - 1) == len(expr) - 1 and \
                m.group(1).split("::")[-1] not in KEYWORDS:
            return self.eval_call(m.group(1), expr[m.end():-1], source, pos, depth)
        # record fields: a.b, a->b, a[i].b, f(x).b
        m = re.fullmatch(r"(.+?)\s*(?:\.|->)\s*(" + IDENT + r")((?:\s*(?:\.|->)\s*" + IDENT + r")*)", expr, re.S)
        if m and not re.search(r"\(\s*\)\s*$", expr):
            return self.eval_field(m.group(1), [m.group(2)] + re.findall(IDENT, m.group(3)), source, pos, depth)
        # function call
        m = re.fullmatch(r"(" + QUAL + r")\s*(?:<[^<>]*>)?\s*\((.*)\)", expr, re.S)
        if m and m.group(1).split("::")[-1] not in KEYWORDS:
            return self.eval_call(m.group(1), m.group(2), source, pos, depth)
        return set(), "helper", "form not followed"

    def eval_sum(self, b, expr, source, pos, depth):
        """base + counter [+/- constant]: every value the counter takes."""
        terms = []
        rest = expr
        while True:
            b = top_binary(rest, "+-")
            if not b:
                terms.append(("+", rest))
                break
            terms.append((b[1], b[2]))
            rest = b[0]
        const = 0
        variables = []
        for sign, t in terms:
            v = self.tree.const_value(t, source, 0)
            if v is None:
                tt = strip_parens(t)
                tern = top_ternary(tt)
                if tern:
                    a = self.tree.const_value(tern[1], source, 0)
                    c = self.tree.const_value(tern[2], source, 0)
                    if a is not None and c is not None:
                        variables.append((sign, [a, c]))
                        continue
                variables.append((sign, t))
            else:
                const += v if sign == "+" else -v
        if not variables:
            return {const}, "constant", None
        bases = [const]
        counter = None
        for sign, t in variables:
            if isinstance(t, list):
                bases = [b + (x if sign == "+" else -x) for b in bases for x in t]
            elif counter is None and sign == "+":
                counter = t
            else:
                return set(), "computed", "computed id"
        if counter is None:
            return set(bases), "constant", None
        counts = self.counter_values(counter.strip(), source, pos)
        if counts is None:
            return set(), "computed", "computed id without a known range"
        return {b + c for b in bases for c in counts}, "computed", None

    def counter_values(self, var, source, pos):
        """Values a loop counter (or a counter minus a constant) takes at pos."""
        shift = 0
        b = top_binary(var, "+-")
        if b:
            k = self.tree.const_value(b[2], source, 0)
            if k is None:
                return None
            shift = k if b[1] == "+" else -k
            var = b[0].strip()
        var = strip_parens(var)
        if re.search(r"\bdayOfWeek\s*\(\s*\)$", var):
            return list(range(1 + shift, 8 + shift))
        if re.search(r"\bmonth\s*\(\s*\)$", var):
            return list(range(1 + shift, 13 + shift))
        if not re.fullmatch(IDENT, var):
            return None
        code = source.code
        func = self.function_block(source, pos)
        if func:
            lm = re.search(r"\b" + var + r"\s*=\s*([^;]*\bdayOfWeek\s*\(\s*\))\s*;", code[func[0]:pos])
            if lm:
                return list(range(1 + shift, 8 + shift))
            # a guard before the use: var >= lo && var <= hi, or var < lo || var >= hi (then return)
            body = code[func[0]:pos]
            gm = list(re.finditer(r"\b" + var + r"\s*>=\s*(\w+)\s*&&\s*" + var + r"\s*(<=|<)\s*(\w+)", body))
            gm2 = list(re.finditer(r"\b" + var + r"\s*<\s*(\w+)\s*\|\|\s*" + var + r"\s*(>=|>)\s*(\w+)\s*\)\s*return\b", body))
            for g, inclusive in ([(x, x.group(2) == "<=") for x in gm[-1:]] + [(x, x.group(2) == ">") for x in gm2[-1:]]):
                lo = self.tree.const_value(g.group(1), source, 0)
                hi = self.tree.const_value(g.group(3), source, 0)
                if lo is not None and hi is not None:
                    return [v + shift for v in range(lo, hi + (1 if inclusive else 0))]
        for open_pos, close in source.enclosing_blocks(pos):
            m = self.last_for_header(var, code[max(0, open_pos - 300):open_pos], True)
            if m:
                return self.loop_values(m, source, shift)
        # a switch-free loop without braces: for (...) stmt;
        line_start = code.rfind(";", 0, pos)
        m = self.last_for_header(var, code[max(0, line_start - 300):pos], False)
        if m:
            return self.loop_values(m, source, shift)
        return None

    @staticmethod
    def last_for_header(var, head, at_end):
        """The last header `for (var = start; var < bound; ...)` in head, the
        one head ends with when at_end; None when there is none."""
        m = None
        for m in re.finditer(r"\bfor\s*\(\s*(?:" + INT_TYPES + r"|auto)?\s*" + var +
                             r"\s*=\s*([^;]+);\s*" + var + r"\s*(<=|<)\s*([^;]+);[^)]*\)" + (r"\s*$" if at_end else ""), head):
            pass
        return m

    def loop_values(self, m, source, shift):
        """The values a for loop's counter takes (its start, comparison and
        bound in groups 1 to 3), plus `shift`; None when a bound is unknown."""
        lo = self.tree.const_value(m.group(1), source, 0)
        hi = self.tree.const_value(m.group(3), source, 0)
        if hi is None:
            hi = self.size_of(m.group(3), source)
        if lo is None or hi is None:
            return None
        if m.group(2) == "<=":
            hi += 1
        return [v + shift for v in range(lo, hi)]

    def size_of(self, expr, source):
        m = re.fullmatch(r"\s*(?:int\()?\s*(?:std::size|qsizetype|sizeof)?\s*\(?\s*(" + IDENT + r")\s*\)?\s*\)?\s*(?:/\s*sizeof.*)?", expr)
        if not m:
            return None
        table = self.find_table(m.group(1), source, source.code.find(m.group(1)))
        if table is None:
            return None
        return len([x for x in split_top(table[1]) if x.strip()])

    # ---- variables ----------------------------------------------------------------------------

    @staticmethod
    def statement_head(code, pos):
        """Text of the statement holding pos, from its start to pos."""
        def init_list(open_pos):
            prev = code[:open_pos].rstrip()
            return bool(prev) and (prev[-1] in "(,=" or re.search(r"(?:\breturn|[\w>\]])$", prev) is not None
                                   and not re.search(r"(?:\)|\belse|\bdo|\btry|\bconst|\boverride|\bnoexcept|\bmutable)$", prev))

        i = pos - 1
        depth = 0
        while i >= 0:
            c = code[i]
            if c in ")]":
                depth += 1
            elif c == "}":
                o = Scanner.match_open(code, i)
                if depth == 0 and not (o >= 0 and init_list(o)):
                    break
                depth += 1
            elif c in "([" and depth > 0:
                depth -= 1
            elif c == "{":
                if depth > 0:
                    depth -= 1
                elif not init_list(i):
                    break
            elif depth == 0 and c == ";":
                break
            i -= 1
        return code[i + 1:pos]

    def range_of(self, name, source, pos):
        """(range expression, offset) when name is the variable of a range-for around pos."""
        code = source.code
        head = self.statement_head(code, pos)
        found = None
        for m in re.finditer(r"\bfor\s*\(", head):
            o = pos - len(head) + m.end() - 1
            c = match_close(code, o)
            if c < 0 or c > pos:
                continue
            rf = re.fullmatch(r"(.*?)\b" + name + r"\s*:(?!:)\s*(.+)", code[o + 1:c], re.S)
            if rf:
                found = (rf.group(2).strip(), o)
        if found:
            return found
        for open_pos, close in source.enclosing_blocks(pos):
            header = self.block_header(code, open_pos)
            rf = re.search(r"\bfor\s*\((.*?)\b" + name + r"\s*:(?!:)\s*(.+)\)\s*$", header, re.S)
            if rf:
                return rf.group(2).strip(), open_pos
            if self.param_list(header) is not None and not header.strip().startswith("for"):
                break
        return None

    def not_an_int(self, arg, source, pos):
        """Whether an argument plainly holds no integer (text, pointer, object)."""
        arg = arg.strip()
        if re.search(r'"|\bnullptr\b|^&|\bQString\b|\bQLatin1|\btr\s*\(|\bQPoint\b|\bQCursor\b|'
                     r'mapToGlobal|\.get\s*\(\s*\)|\bthis\b|\btext\s*\(', arg):
            return True
        if re.fullmatch(IDENT, arg):
            func = self.function_block(source, pos)
            lo = func[0] if func else 0
            head = source.code[lo:pos]
            if re.search(r"\b(?:QString|QStringList|QByteArray|auto\s*\*|\w+\s*\*)\s*&?\s*" + arg + r"\b", head):
                return True
            hdr = self.block_header(source.code, func[0]) if func else ""
            if re.search(r"(?:QString|\*|QByteArray)\s*&?\s*" + arg + r"\b", hdr):
                return True
            if re.search(r"[A-Z]\w*\s*\*\s*" + arg + r"\b", source.code):
                return True
            if re.search(r"(?:^|[;{}(]\s*)(?:const\s+)?[A-Z]\w*\s*&?\s*" + arg + r"\s*[;({=]", head, re.M):
                return True  # an object of a class
            for v in self.tree.visible(source):
                if arg in v.code and re.search(r"\b(?:QString|QStringList|QByteArray)\s+" + arg + r"\b", v.code):
                    return True  # a member holding a text
        cm = re.fullmatch(r"(" + QUAL + r")\s*\(.*\)", arg, re.S)
        if cm:
            defs = self.functions().get(cm.group(1).split("::")[-1], [])
            if defs and all(re.search(r"\b(?:QString|QStringList|QByteArray|QJsonObject|QVariant)\b", d[3]) for d in defs):
                return True  # a function returning a text
        return False

    def is_parameter(self, name, source, pos):
        """Whether name is a parameter of a function or lambda around pos."""
        for open_pos, close in source.enclosing_blocks(pos):
            params = self.param_list(self.block_header(source.code, open_pos))
            if params is not None and self.param_index(params, name) is not None:
                return True
        return False

    def innermost_function(self, source, pos):
        """(open, close) of the innermost function or lambda body holding pos, or None."""
        for open_pos, close in source.enclosing_blocks(pos):
            if self.param_list(self.block_header(source.code, open_pos)) is not None:
                return open_pos, close
        return None

    def is_local(self, name, source, pos):
        """Whether name is a parameter, a loop variable or a local where pos uses it."""
        if self.range_of(name, source, pos):
            return True
        code = source.code
        for open_pos, close in source.enclosing_blocks(pos):
            header = self.block_header(code, open_pos)
            params = self.param_list(header)
            if params is not None and self.param_index(params, name) is not None:
                return True
        func = self.function_block(source, pos)
        if func and re.search(r"[\w>&*]\s+" + name + r"\s*[={;]", code[func[0]:pos]):
            return True
        return False

    def eval_range(self, r, fields, source, o, depth):
        """Ids held by the elements (or a field of them) of a range-for's range."""
        r = strip_parens(r)
        if r.startswith("{"):
            items = [x for x in split_top(r[1:-1]) if x.strip()]
            if fields:
                return self.eval_records(items, None, fields, source, o, depth, r[:20])
            return self.eval_list(r[1:-1], source, o, depth)
        t = top_ternary(r)
        if t:
            a = self.eval_range(t[1], fields, source, o, depth)
            b = self.eval_range(t[2], fields, source, o, depth)
            return a[0] | b[0], "table", a[2] or b[2]
        if re.fullmatch(QUAL, r):
            return self.eval_table(r, fields, source, o, depth)
        cm = re.fullmatch(r"(" + QUAL + r")\s*\((.*)\)", r, re.S)
        if cm:
            return self.eval_call(cm.group(1), cm.group(2), source, o, depth, fields, as_table=True)
        fm = re.fullmatch(r"\w+\s*(?:\.|->)\s*(" + IDENT + r")", r)
        if fm and not fields:
            filled = self.filled_with(fm.group(1), source, depth, member=True)
            if filled is not None:
                return filled
        return set(), "table", f"range '{r}' not followed"

    def filled_with(self, name, source, depth, member=False, mapped=False):
        """Ids put into a list or map that is filled at run time: x << id,
        x.append(id), x.insert(key, id), x[key] = id; None when nothing fills it."""
        lead = r"(?:\.|->)\s*" if member else r"(?<![\w.>])"
        stems = set(os.path.splitext(os.path.basename(v.path))[0] for v in self.tree.visible(source))
        where = [x for x in self.tree.sources if name in x.code and
                 (self.tree.sees(source, x) or os.path.splitext(os.path.basename(x.path))[0] in stems)]
        exprs = []
        for s2 in where:
            for m in re.finditer(lead + name + r"\s*(?:<<\s*([^;]+);|\.\s*(?:append|push_back)\s*\(|\.\s*insert\s*\(|\[[^\]]*\]\s*=(?!=)\s*([^;]+);)", s2.code):
                if m.group(1) is not None:
                    for part in m.group(1).split("<<"):
                        exprs.append((s2, m.start(), part))
                elif m.group(2) is not None:
                    exprs.append((s2, m.start(), m.group(2)))
                else:
                    o = m.end() - 1
                    args = split_top(s2.code[o + 1:match_close(s2.code, o)])
                    exprs.append((s2, m.start(), args[-1] if "insert" in m.group(0) else args[0]))
        if not exprs:
            return None
        ids, _, problem = self.eval_sited(exprs, depth)
        return ids, "table", problem

    def macro_parameter(self, name, source, pos, depth):
        """Ids reaching name when it is a parameter of the #define holding pos, or None."""
        code = source.code
        start = code.rfind("\n", 0, pos) + 1
        while start > 1 and code[start - 2] == "\\":
            start = code.rfind("\n", 0, start - 1) + 1
        m = re.match(r"\s*#\s*define\s+(" + IDENT + r")\(([^)]*)\)", code[start:pos])
        if not m:
            return None
        params = [x.strip() for x in m.group(2).split(",")]
        if name not in params:
            return None
        macro = m.group(1)
        key = (source.rel, macro, name)
        if key in self.wrappers_done:
            return set(), "helper", None
        self.wrappers_done.add(key)
        sites = []
        for s in self.tree.sources:
            if macro in s.code and (s is source or self.tree.sees(s, source)):
                for c in re.finditer(r"(?<![\w#])" + macro + r"\s*\(", s.code):
                    if s is source and c.start() < pos and c.start() >= start:
                        continue  # the definition itself
                    sites.append((s, (c.start(), c.end() - 1)))
        return self.eval_sites(sites, params.index(name), source, depth, macro)

    def eval_variable(self, name, source, pos, depth, as_table=False):
        code = source.code
        macro = self.macro_parameter(name, source, pos, depth)
        if macro is not None:
            return macro
        rng = None if as_table else self.range_of(name, source, pos)
        if rng:
            r, o = rng
            return self.eval_range(r, None, source, o, depth)
        blocks = source.enclosing_blocks(pos)
        for open_pos, close in blocks:
            header = self.block_header(code, open_pos)
            params = self.param_list(header)
            if params is not None:
                idx = self.param_index(params, name)
                if idx is not None:
                    return self.eval_parameter(header, idx, source, open_pos, close, depth)
        # a table declared in the function, handed on whole
        local = self.find_table(name, source, pos) if re.fullmatch(IDENT, name) else None
        if local and self.innermost_function(local[2], local[3]):
            return self.eval_table(name, None, source, pos, depth)
        # a local: int id = ...; id = ...;
        func = self.function_block(source, pos)
        lo, hi = func if func else (0, len(code))
        exprs = []
        for m in re.finditer(r"(?<![\w.>])" + name + r"\s*(?:=(?!=)\s*([^;]+);|\{([^{};]*)\}\s*;)", code[lo:hi]):
            exprs.append((source, lo + m.start(), balanced_prefix(m.group(1)) if m.group(1) is not None else m.group(2)))
        if exprs:
            ids, _, problem = self.eval_sited(exprs, depth)
            return ids, "helper", problem
        # a member set elsewhere in the class: m_id = ...; or m_id(...) in an initialiser list
        exprs = []
        for s in self.class_sources(source):
            for m in re.finditer(r"(?<![\w.>])" + name + r"\s*(?:=(?!=)\s*([^;]+);|\(([^()]*)\)\s*[,{])", s.code):
                exprs.append((s, m.start(), m.group(1) if m.group(1) is not None else m.group(2)))
            for m in re.finditer(r"\b" + INT_TYPES + r"\s+" + name + r"\s*=\s*([^;]+);", s.code):
                exprs.append((s, m.start(), m.group(1)))
        if exprs:
            return self.eval_sited(exprs, depth)
        return set(), "helper", f"'{name}' not followed"

    def eval_sited(self, exprs, depth):
        """The union of (source, pos, expr) triples' ids, the kind of the last
        that gives any, and the first problem."""
        ids = set()
        problem = None
        kind = "helper"
        for s, p, e in exprs:
            r = self.eval(e, s, p, depth + 1)
            ids |= r[0]
            kind = r[1] if r[0] else kind
            problem = problem or r[2]
        return ids, kind, problem

    def eval_all(self, exprs, source, pos, depth):
        return self.eval_sited([(source, pos, e) for e in exprs], depth)

    def eval_list(self, body, source, pos, depth):
        items = [x for x in split_top(body) if x.strip()]
        return self.eval_all(items, source, pos, depth)

    def class_sources(self, source):
        return [s for s in self.tree.visible(source)
                if os.path.dirname(s.path) == os.path.dirname(source.path)]

    @staticmethod
    def block_header(code, open_pos):
        """The text before a block's brace back to the previous ; { or }."""
        start = next((i + 1 for i, c, depth in bracket_walk_back(code, open_pos, "([", ")]")
                      if depth == 0 and c in ";{}"), 0)
        return code[start:open_pos]

    @staticmethod
    def param_list(header):
        """Parameters of the function or lambda a block header opens, or None."""
        h = header.rstrip()
        h = re.sub(r"\s*(?:const|override|noexcept|mutable|final)\s*$", "", h)
        h = re.sub(r"\s*->\s*[\w:<>,\s*&]+$", "", h)
        # constructor initialiser list: Foo::Foo(args) : a(1), b(2)
        m = re.match(r"(.*?\))\s*:\s*(?!:)[\w:]+\s*[({].*$", h, re.S)
        if m and re.search(IDENT + r"\s*\(", m.group(1)):
            h = m.group(1)
        h = re.sub(r"\s*(?:const|override|noexcept|mutable|final)\s*$", "", h)
        if not h.endswith(")"):
            return None
        i = Scanner.match_open(h, len(h) - 1, "()")
        before = h[:i].rstrip()
        if re.search(r"\b(if|for|while|switch|catch)\s*$", before):
            return None
        return h[i + 1:-1], before

    @staticmethod
    def param_index(params, name):
        plist, before = params
        for idx, p in enumerate(split_top(plist)):
            p = p.split("=")[0].strip()
            if re.search(r"[\w>][\s*&]+" + name + r"$", p):
                return idx
        return None

    def function_block(self, source, pos):
        """The outermost function body holding pos."""
        code = source.code
        best = None
        for open_pos, close in source.enclosing_blocks(pos):
            header = self.block_header(code, open_pos)
            if self.param_list(header) is not None:
                best = (open_pos, close)
        return best

    def eval_parameter(self, header, idx, source, open_pos, close, depth):
        """Ids that reach parameter idx of the function or lambda whose block opens at open_pos."""
        plist, before = self.param_list(header)
        lam = re.search(r"\]\s*$", before)
        if lam:
            # auto name = [..](..) {..}; the calls are in the enclosing function
            lb = before.rfind("[")
            member = re.search(r"(?:\.|->)\s*(" + IDENT + r")\s*=\s*$", before[:lb])
            if member:
                # a lambda stored in a record's member: every call of that member in the tree
                name = member.group(1)
                key = (source.rel, "." + name, idx)
                if key in self.wrappers_done:
                    return set(), "helper", None
                self.wrappers_done.add(key)
                sites = []
                for s in self.tree.sources:
                    if name not in s.code:
                        continue
                    for m in re.finditer(r"(?:\.|->)\s*" + name + r"\s*\(", s.code):
                        sites.append((s, (m.start(), m.end() - 1)))
                return self.eval_sites(sites, idx, source, depth, name)
            nm = re.search(r"(" + IDENT + r")\s*=\s*$", before[:lb])
            sig = re.search(r"&\s*([\w:]+)::(\w+)\s*,[^,]*,\s*$", before[:lb])
            if not nm and sig:
                # connected to a signal: the ids are what its emitters send
                sites = []
                for s in self.tree.sources:
                    if sig.group(2) not in s.code:
                        continue
                    for m in re.finditer(r"\bemit\s+(?:[\w:]+(?:\.|->))?" + sig.group(2) + r"\s*\(", s.code):
                        sites.append((s, (m.start(), m.end() - 1)))
                if not sites:
                    return set(), "helper", f"no emitter of '{sig.group(2)}'"
                return self.eval_sites(sites, idx, source, depth, sig.group(2))
            if not nm:
                called = self.lambda_argument(source, open_pos, before, lb, idx, depth)
                if called is not None:
                    return called
                return set(), "helper", "a lambda's parameter, the lambda unnamed"
            name = nm.group(1)
            outer = self.function_block(source, open_pos - 1)
            lo, hi = (outer[0], outer[1]) if outer and outer[0] < open_pos else (0, len(source.code))
            sites = [(source, m) for m in re.finditer(r"(?<![\w.])" + name + r"\s*\(", source.code[lo:hi])]
            sites = [(s, (lo + m.start(), lo + m.end() - 1)) for s, m in sites]
            sites = [x for x in sites if not (open_pos - len(header) <= x[1][0] <= open_pos)]
            return self.eval_sites(sites, idx, source, depth, name)
        nm = re.search(r"(" + QUAL + r")\s*$", before)
        if not nm:
            return set(), "helper", "a parameter of an unnamed function"
        full = nm.group(1)
        name = full.split("::")[-1]
        if name in KEYWORDS:
            return set(), "helper", "not a function"
        key = (source.rel, full, idx)
        if key in self.wrappers_done:
            return set(), "helper", None
        self.wrappers_done.add(key)
        sites = []
        owner = self.owner_class(full, source, open_pos)
        for s in self.callers(source, full, override=bool(re.search(r"\boverride\b", header))):
            for m in re.finditer(r"(?<![\w])" + name + r"\s*\(", s.code):
                o = m.end() - 1
                if s is source and open_pos - len(header) <= m.start() <= open_pos:
                    continue
                if not self.may_call(owner, name, s, m.start()):
                    continue  # a same-named function of another class
                sites.append((s, (m.start(), o)))
        sites += self.slot_emitters(name)
        return self.eval_sites(sites, idx, source, depth, name)

    def slot_emitters(self, name):
        """Emit sites of every signal connected to the member function name
        (connect(sender, &A::signal, receiver, &B::name)): a slot takes what
        the signal's emitters send."""
        if self._slots is None:
            self._slots = defaultdict(set)
            pat = re.compile(r"\bconnect\s*\([^;]*?&\s*[\w:]*::(\w+)\s*,[^;]*?&\s*[\w:]*::(\w+)\s*\)")
            for s in self.tree.sources:
                if "connect" in s.code:
                    for m in pat.finditer(s.code):
                        self._slots[m.group(2)].add(m.group(1))
        sites = []
        for sig in sorted(self._slots.get(name, ())):
            for s in self.tree.sources:
                if sig not in s.code:
                    continue
                for m in re.finditer(r"\bemit\s+(?:[\w:]+(?:\.|->))?" + sig + r"\s*\(", s.code):
                    sites.append((s, (m.start(), m.end() - 1)))
        return sites

    def lambda_argument(self, source, open_pos, before, lb, idx, depth):
        """Ids a lambda passed as an argument gets: the callee calls its parameter with them."""
        code = source.code
        lam_start = len(code[:open_pos]) - len(self.block_header(code, open_pos)) + len(before[:lb])
        # the call the lambda is an argument of
        i = next((i for i, c, depth_b in bracket_walk_back(code, lam_start, "([{", ")]}")
                  if depth_b == 0 and c in "([{"), -1)
        if i < 0 or code[i] != "(":
            return None
        cm = re.search(r"(" + QUAL + r")\s*$", code[:i])
        if not cm:
            return None
        args = split_top(code[i + 1:match_close(code, i)])
        k = len(split_top(code[i + 1:lam_start])) - 1
        callee = cm.group(1).split("::")[-1]
        defs = self.functions().get(callee, [])
        if not defs or k < 0 or k >= len(args):
            return None
        ids = set()
        for s, fo, fc, fbefore in defs:
            header = self.block_header(s.code, fo)
            pl = self.param_list(header)
            if pl is None:
                continue
            params = split_top(pl[0])
            if k >= len(params):
                continue
            pm = re.search(r"(" + IDENT + r")\s*(?:=.*)?$", params[k].strip(), re.S)
            if not pm:
                continue
            sites = [(s, (fo + m.start(), fo + m.end() - 1))
                     for m in re.finditer(r"(?<![\w.>])" + pm.group(1) + r"\s*\(", s.code[fo:fc])]
            ids |= self.eval_sites(sites, idx, s, depth, pm.group(1))[0]
        return ids, "helper", None

    # ---- which class a call is made on -----------------------------------------------------

    def class_bodies(self, cls):
        """(source, open, close) of each body of a class or struct named cls."""
        if cls not in self._classes:
            pat = re.compile(r"\b(?:class|struct)\s+(?:\w+\s+)?" + cls + r"\s*(?:final\s*)?(?::[^{;()]*)?\{")
            self._classes[cls] = [(s, open_pos, close) for s in self.tree.sources if cls in s.code
                                  for m, open_pos, close in bracketed_matches(pat, s.code)]
        return self._classes[cls]

    def class_declares(self, cls, name):
        """Whether class cls declares a member function name of its own."""
        key = (cls, name)
        if key not in self._declares:
            found = False
            for s, open_pos, close in self.class_bodies(cls):
                body = s.code[open_pos + 1:close]
                for m in re.finditer(r"(?<![\w.>:~])" + name + r"\s*\(", body):
                    inner = [b for b in s.enclosing_blocks(open_pos + 1 + m.start()) if b[0] > open_pos]
                    if not inner:
                        found = True
                        break
                if found:
                    break
            self._declares[key] = found
        return self._declares[key]

    def enclosing_class(self, source, pos):
        """The class whose member function (or class body) holds pos, or None."""
        code = source.code
        for open_pos, close in source.enclosing_blocks(pos):
            header = self.block_header(code, open_pos)
            params = self.param_list(header)
            if params is not None:
                if re.search(r"\]\s*$", params[1]):
                    continue  # a lambda: the function around it decides
                qm = re.search(r"(" + IDENT + r")\s*::\s*~?" + IDENT + r"\s*$", params[1])
                if qm and self.class_bodies(qm.group(1)):
                    return qm.group(1)
                continue
            cm = re.search(r"\b(?:class|struct)\s+(?:\w+\s+)?(" + IDENT + r")\s*(?:final\s*)?(?::[^{;()]*)?$", header)
            if cm:
                return cm.group(1)
        return None

    def owner_class(self, full, source, open_pos):
        """The class a function defined at open_pos is a member of, or None
        for a free function (a namespace's included)."""
        if "::" in full:
            cls = full.split("::")[-2]
            return cls if self.class_bodies(cls) else None
        return self.enclosing_class(source, open_pos)

    def object_class(self, obj, source, pos):
        """The declared class of a variable or member obj where pos uses it, or None."""
        if obj == "this":
            return self.enclosing_class(source, pos)
        use = re.compile(r"(?<![\w.>:])" + obj + r"\s*[;=,){\[]")
        decl = re.compile(r"(?<![\w:])(" + IDENT + r")\s*(?:<[^<>;()]*>)?\s*[*&]*\s*(?:const\s*)?$")
        func = self.function_block(source, pos)
        texts = []
        if func:
            texts += [source.code[func[0]:pos], self.block_header(source.code, func[0])]
        texts += [v.code for v in self.tree.visible(source) if obj in v.code]
        for text in texts:
            for u in use.finditer(text):
                m = decl.search(text, max(0, u.start() - 120), u.start())
                if m and m.group(1) not in KEYWORDS and m.group(1) not in ("const", "auto", "return", "new") and \
                        self.class_bodies(m.group(1)):
                    return m.group(1)
        return None

    def may_call(self, owner, name, source, start):
        """Whether the call of name at start may reach the function of that
        name in class owner (None: a free function, a namespace's included).
        A call the code plainly makes on another class, which has a function
        of that name itself or in its bases, does not; nor does a member call
        reach a free function."""
        before = source.code[max(0, start - 200):start]
        qm = re.search(r"(" + IDENT + r")\s*::\s*$", before)
        if qm:
            if not self.class_bodies(qm.group(1)):
                return owner is None  # a namespace's function
            return self.reaches(owner, qm.group(1), name)
        if re.search(r"(?:\.|->)\s*$", before):
            if owner is None:
                return False
            om = re.search(r"(" + IDENT + r")\s*(?:\.|->)\s*$", before)
            target = self.object_class(om.group(1), source, start) if om else None
            return target is None or self.reaches(owner, target, name)
        target = self.enclosing_class(source, start)
        return target is None or self.reaches(owner, target, name)

    def reaches(self, owner, target, name):
        """Whether a call of name on class target (or inside its members) may
        reach owner's function of that name (owner None: a free function)."""
        hierarchy = [target] + sorted(self.bases(target))
        if owner is not None:
            if target == owner or target in self.bases(owner):
                return True  # its own, or through a base, a virtual call to the override
            if owner in self.bases(target):
                return not self.class_declares(target, name)
        return not any(self.class_declares(c, name) for c in hierarchy)

    def bases(self, cls, seen=None):
        """Every class cls derives from, directly or not."""
        if seen is None:
            if cls in self._bases:
                return self._bases[cls]
            seen = set()
        for s, open_pos, close in self.class_bodies(cls):
            head = self.block_header(s.code, open_pos)
            m = re.search(r":(?!:)([^{]*)$", head)
            if not m:
                continue
            for b in split_top(m.group(1)):
                bm = re.search(r"(" + IDENT + r")\s*(?:<.*>)?\s*$", b.strip(), re.S)
                if bm and bm.group(1) not in seen:
                    seen.add(bm.group(1))
                    self.bases(bm.group(1), seen)
        if cls not in self._bases:
            self._bases[cls] = seen
        return seen

    def callers(self, source, full, override=False):
        """Sources that may call a function defined in source."""
        key = (source.path, full, override)
        if key in self._callers:
            return self._callers[key]
        self._callers[key] = self._find_callers(source, full, override)
        return self._callers[key]

    def _find_callers(self, source, full, override=False):
        name = full.split("::")[-1]
        if source.path.endswith((".h", ".hpp", ".inc")):
            return [s for s in self.tree.sources if s is source or (name in s.code and self.tree.sees(s, source))]
        out = [source]
        cls = full.split("::")[-2] if "::" in full else None
        stem = os.path.splitext(os.path.basename(source.path))[0]
        headers = []
        for h in self.tree.sources:
            if not h.path.endswith((".h", ".hpp")):
                continue
            if (cls or name) not in h.code:
                continue
            if cls and re.search(r"\b(?:class|struct)\s+(?:\w+\s+)?" + cls + r"\b[^;]*\{", h.code):
                headers.append(h)
            elif cls and re.search(r"\bnamespace\s+" + cls + r"\b", h.code) and re.search(r"\b" + name + r"\s*\(", h.code):
                headers.append(h)
            elif not cls and os.path.splitext(os.path.basename(h.path))[0] == stem and \
                    re.search(r"\b" + name + r"\s*\(", h.code):
                headers.append(h)
            elif override and re.search(r"\bvirtual\s+[^;()]*\b" + name + r"\s*\(", h.code):
                headers.append(h)  # the interface an override implements
        for s in self.tree.sources:
            if s is not source and name in s.code and any(h is s or self.tree.sees(s, h) for h in headers):
                out.append(s)
        if not cls and self.external(source, name):
            # a file that declares the function itself, without its header
            for s in self.tree.sources:
                if s not in out and name in s.code and self.declares_itself(s, name):
                    out.append(s)
        return out

    def external(self, source, name):
        """Whether the free function name defined in source can be called
        from other files: not static, not in an unnamed namespace."""
        for d, open_pos, close, before in self.functions().get(name, []):
            if d is not source:
                continue
            if re.search(r"\bstatic\b", before):
                return False
            for o, c in source.enclosing_blocks(open_pos):
                if re.search(r"\bnamespace\s*$", self.block_header(source.code, o)):
                    return False
            return True
        return False

    def declares_itself(self, source, name):
        """Whether source declares the free function name outside every
        class and function (a declaration of its own, not its header's)."""
        pat = r"(?m)^[ \t]*(?:extern\s+)?(?:const\s+)?[\w:<>]+[\s*&]+" + name + r"\s*\([^(){};]*\)\s*;"
        for m in re.finditer(pat, source.code):
            blocks = source.enclosing_blocks(m.start() + len(m.group(0)) - 1)
            if all(re.search(r"\bnamespace\b[^;{}]*$", self.block_header(source.code, o)) for o, c in blocks):
                return True
        return False

    def eval_sites(self, sites, idx, source, depth, name):
        """Ids passed as argument idx at the call sites of helper name; a site
        whose argument cannot be followed is reported where it stands."""
        ids = set()
        for s, (start, o) in sites:
            close = match_close(s.code, o)
            if close < 0:
                continue
            args = split_top(s.code[o + 1:close])
            # a declaration or definition, not a call
            head = s.code[max(0, start - 80):start]
            if re.search(r"(?:\b(?:void|int|bool|QString|auto|static|inline)|[\w>&*]\s)\s*(?:\w+::)*$", head) and \
                    re.search(r"\b(?:const\s+)?[\w:<>]+[\s&*]+\w+\s*(?:=.*)?$", args[0].strip() if args else ""):
                continue
            if s.code[close + 1:close + 40].lstrip().startswith(("{", "const {", "override", "->")):
                continue
            if any(re.fullmatch(r"\s*(?:const\s+)?[\w:]+(?:<[^()]*>)?[\s&*]+[\w]+\s*(?:=.*)?", a, re.S) and
                   not re.fullmatch(r"\s*(?:return|new|delete)\b.*", a, re.S) for a in args):
                continue  # a declaration
            if idx >= len(args):
                continue  # a default argument or an overload
            arg = args[idx].strip()
            if not arg or re.match(r'^(?:QStringLiteral|QLatin1String|tr|QObject::tr|u8)?\s*\(?\s*"', arg) or \
                    re.search(r"\bLoadStringFromID\s*\(", arg):
                continue  # an overload taking a text
            r = self.eval(arg, s, start, depth + 1)
            if r[0]:
                self.add(r[0], "helper", s, start)
                ids |= r[0]
            if r[2] and not r[0] and self.not_an_int(arg, s, start):
                continue  # an overload of the same name taking something else
            if r[2]:
                self.unresolved(s, start, f"{name}(...{arg}...)", r[2])
        return ids, "helper", None

    # ---- tables and records -------------------------------------------------------------------

    def find_table(self, name, source, pos):
        """(element type, initialiser body, source, offset) of a table named name
        visible at pos; the element type is a type name, a list of field
        names (an unnamed struct) or None."""
        short = name.split("::")[-1]
        pat = re.compile(r"\b" + short + r"\s*((?:\[[^\]]*\])*)\s*(=\s*)?\{")
        # A parameter of the function around pos hides every table of its
        # name declared outside that function.
        own = self.function_block(source, pos) if re.fullmatch(IDENT, name) and self.is_parameter(name, source, pos) \
            else None
        vis = self.tree.visible(source)
        for s in [source] + [x for x in vis if x is not source] + \
                [x for x in self.tree.sources if short in x.code and not self.tree.sees(source, x)]:
            if own and s is not source:
                continue
            candidates = []
            for m in pat.finditer(s.code):
                k = m.start()
                while k > 0 and k > m.start() - 200 and (s.code[k - 1].isalnum() or s.code[k - 1] in "_:<>,*& \t\n"):
                    k -= 1
                decl = s.code[k:m.start()]
                decl = re.sub(r"[\w:]*::\s*$", "", decl)  # Class::kTable
                if re.search(r"(?:return|\(|,|\.|->)\s*$", decl) or re.search(r"(?:\.|->)\s*$", s.code[:m.start()]):
                    continue
                # A table local to a function is seen only inside that function.
                home = self.innermost_function(s, m.start())
                if home and not (s is source and home[0] < pos <= home[1]):
                    continue
                if own and not (home and own[0] <= home[0] and home[1] <= own[1]):
                    continue
                open_pos = m.end() - 1
                close = match_close(s.code, open_pos)
                if close < 0:
                    continue
                tail = s.code[close + 1:close + 3].lstrip()
                if not tail.startswith((";", ",", ")")):
                    continue
                is_array = bool(m.group(1))
                etype = None
                before = s.code[:k].rstrip()
                if not re.sub(r"\b(?:static|const|constexpr)\b", " ", decl).strip() and before.endswith("}"):
                    # struct [Name] { ... } [const] name[] = {...};
                    ob = self.match_open(s.code, len(before) - 1)
                    if ob >= 0 and re.search(r"\bstruct\s*(?:" + IDENT + r"\s*)?$", s.code[:ob]):
                        etype = self.fields_of_body(s.code[ob + 1:len(before) - 1])
                elif decl.strip():
                    etype = self.element_type(decl, is_array)
                    if etype is False:
                        continue  # not a table: a function, a class, a namespace
                else:
                    continue
                candidates.append((etype, s.code[open_pos + 1:close], s, m.start()))
            if candidates:
                if s is source:
                    before = [c for c in candidates if c[3] <= pos]
                    return before[-1] if before else candidates[0]
                return candidates[0]
        return None

    @staticmethod
    def match_open(code, close_pos, pair="{}"):
        """Offset of the bracket (pair's opening one) that the one at close_pos
        closes, or -1."""
        depth = 0
        i = close_pos
        while i >= 0:
            if code[i] == pair[1]:
                depth += 1
            elif code[i] == pair[0]:
                depth -= 1
                if depth == 0:
                    return i
            i -= 1
        return -1

    def eval_table(self, name, fields, source, pos, depth, mapped=False):
        t = self.find_table(name, source, pos)
        if t is None:
            parameter = re.fullmatch(IDENT, name) and self.is_parameter(name, source, pos)
            if re.fullmatch(IDENT, name) and not fields and mapped and not parameter:
                filled = self.filled_with(name, source, depth)
                if filled is not None:
                    return filled
            if re.fullmatch(IDENT, name) and not fields:
                return self.eval_variable(name, source, pos, depth, as_table=True)
            return set(), "table", f"table '{name}' not found"
        etype, body, s, p = t
        # A map's ids are its values, however it is read.
        mapped = mapped or (isinstance(etype, str) and etype.startswith("pair<"))
        items = [x for x in split_top(body) if x.strip()]
        if mapped:
            # QMap / QHash initialiser: {key, value} pairs
            values = []
            for it in items:
                it = it.strip()
                if it.startswith("{"):
                    parts = split_top(it[1:-1])
                    if len(parts) == 2:
                        values.append(parts[1])
            items = values
            pm = re.match(r"pair<(.*)>$", etype) if isinstance(etype, str) else None
            etype = split_top(pm.group(1))[1].strip() if pm and len(split_top(pm.group(1))) > 1 else None
        if fields:
            return self.eval_records(items, etype, fields, s, p, depth, name)
        ids = set()
        problem = None
        for it in items:
            it = it.strip()
            if it.startswith("{"):
                r = self.eval_list(it[1:-1], s, p, depth)
            else:
                r = self.eval(it, s, p, depth + 1)
            ids |= r[0]
            problem = problem or r[2]
        return ids, "table", problem

    def fields_of_body(self, body):
        flat = []
        depth = 0
        for c in body:
            if c == "{":
                depth += 1
                flat.append(";" if depth == 1 else "")
                continue
            if c == "}":
                depth -= 1
                continue
            if depth == 0:
                flat.append(c)
        names = []
        for stmt in "".join(flat).split(";"):
            stmt = re.sub(r"^\s*(?:public|private|protected)\s*:", "", stmt).strip()
            if not stmt or "(" in stmt.split("=")[0] or stmt.startswith(("using", "friend", "static", "enum", "typedef", "Q_")):
                continue
            decls = split_top(stmt)
            first = re.search(r"(" + IDENT + r")\s*(?:\[[^\]]*\])?\s*(?:=.*|\{.*\})?$", decls[0].strip(), re.S)
            if first:
                names.append(first.group(1))
            for d in decls[1:]:
                dm = re.match(r"\s*(" + IDENT + r")", d)
                if dm:
                    names.append(dm.group(1))
        return names or None

    def struct_fields(self, type_name, source):
        """Data member names of a struct, in order, or None."""
        if isinstance(type_name, list):
            return type_name
        key = (type_name, source.path)
        if key not in self._structs:
            self._structs[key] = self._struct_fields(type_name, source)
        return self._structs[key]

    def _struct_fields(self, type_name, source):
        short = re.sub(r"<.*", "", type_name).split("::")[-1].strip()
        if short in ("QPair", "pair"):
            return ["first", "second"]
        for s in [source] + [x for x in self.tree.visible(source) if x is not source] + self.tree.sources:
            if short not in s.code:
                continue
            for m in re.finditer(r"\b(?:struct|class)\s+" + short + r"\s*(?:final\s*)?(?::[^{;]*)?\{", s.code):
                close = match_close(s.code, m.end() - 1)
                names = self.fields_of_body(s.code[m.end():close])
                if names:
                    return names
        return None

    def element_type(self, decl, is_array):
        """Element type of a table from the text before its name; False when
        the text declares no table."""
        d = re.sub(r"\b(?:static|const|constexpr|inline|thread_local)\b", " ", decl).strip()
        d = d.rstrip("&* ").strip()
        if not d or re.search(r"\b(?:class|struct|namespace|enum|union|return|case|new|else|do)\b", d):
            return False
        if is_array:
            return d
        m = re.match(r"(?:std::|Qt?)?(?:QVector|QList|vector|array|initializer_list|QVarLengthArray|QSet|set|QStringList)\s*<(.*)>$", d)
        if m:
            return split_top(m.group(1))[0].strip().replace("const ", "").strip()
        m = re.match(r"(?:std::)?(?:QMap|QHash|map|unordered_map)\s*<(.*)>$", d)
        if m:
            return "pair<" + m.group(1) + ">"
        if d in ("auto", "int", "quint32", "uint") or re.fullmatch(INT_TYPES, d):
            return None
        return d

    def eval_records(self, items, etype, fields, source, pos, depth, table):
        ids = set()
        problem = None
        for it in items:
            value = it.strip()
            cur_type = etype
            for f in fields:
                pm = re.match(r"(?:qMakePair|std::make_pair|make_pair)\s*\((.*)\)$", value, re.S)
                if pm:
                    value = "{" + pm.group(1) + "}"
                    cur_type = "pair<,>" if not cur_type else cur_type
                tm = re.match(r"([\w:]+(?:<[^{}]*>)?)\s*[{(]", value)
                if tm and tm.group(1) not in ("return",):
                    cur_type = tm.group(1)
                    value = value[tm.end() - 1:]
                    if value.startswith("("):
                        value = "{" + value[1:-1] + "}"
                if not value.startswith("{"):
                    problem = problem or f"record of '{table}' not a braced list"
                    value = None
                    break
                parts = split_top(value[1:-1])
                names = None
                cur_next = None
                if cur_type:
                    pm = re.match(r"(?:std::)?(?:QPair|pair)\s*<(.*)>$", cur_type if isinstance(cur_type, str) else "")
                    if pm:
                        names = ["first", "second"]
                        sub = split_top(pm.group(1))
                        if len(sub) > 1:
                            cur_next = sub[1].strip() if f == "second" else sub[0].strip()
                    else:
                        names = self.struct_fields(cur_type, source)
                if names is None or f not in names:
                    problem = problem or f"field '{f}' of '{table}' not found"
                    value = None
                    break
                k = names.index(f)
                if k >= len(parts):
                    value = None
                    break  # left to its default
                value = parts[k].strip()
                cur_type = cur_next
            if value is None:
                continue
            r = self.eval(value, source, pos, depth + 1)
            ids |= r[0]
            problem = problem or r[2]
        return ids, "table", problem

    def eval_field(self, obj, fields, source, pos, depth):
        r = self._eval_field(obj, fields, source, pos, depth)
        if r[2] and not r[0]:
            etype = self.type_of_object(strip_parens(obj), source, pos)
            if etype:
                r2 = self.eval_type_tables(etype, fields, source, pos, depth)
                if r2[0] and not r2[2]:
                    return r2
            if len(fields) == 1:
                # a field set by assignments: out.refusedText = kText;
                sites = []
                for s2 in self.tree.visible(source):
                    for m in re.finditer(r"(?:\.|->)\s*" + fields[0] + r"\s*=(?!=)\s*([^;]+);", s2.code):
                        sites.append((s2, m.start(), m.group(1)))
                if sites:
                    ids, _, problem = self.eval_sited(sites, depth)
                    if ids and not problem:
                        return ids, "table", None
        return r

    def type_of_object(self, obj, source, pos):
        """Declared record type of obj where pos uses it, or None."""
        code = source.code
        func = self.function_block(source, pos)
        lo = func[0] if func else 0
        hdr = self.block_header(code, func[0]) if func else ""
        im = re.fullmatch(r"(" + IDENT + r")\s*\[[^\[\]]*\]", obj)
        if im:
            obj = im.group(1)  # an element of an array or of a pointer to records
        if re.fullmatch(IDENT, obj):
            for text in (code[lo:pos], hdr):
                ms = list(re.finditer(r"([\w:]+)\s*(?:<[^<>()]*>)?\s*[&*]?\s*\b" + obj + r"\s*[:=;,)]", text))
                for m in reversed(ms):
                    t = m.group(1)
                    if t not in ("auto", "const", "return", "int", "QString", "bool") and t.split("::")[-1][:1].isupper() or "_" in t:
                        return t
            rng = self.range_of(obj, source, pos)
            if rng:
                r = rng[0]
                if re.fullmatch(IDENT, r):
                    for text in (code[lo:pos], hdr):
                        m = re.search(r"<\s*(?:const\s+)?([\w:]+)\s*>\s*[&*]?\s*" + r + r"\b", text)
                        if m:
                            return m.group(1)
        cm = re.fullmatch(r"(" + QUAL + r")\s*\((.*)\)", obj, re.S)
        if cm:
            for s, open_pos, close, before in self.functions().get(cm.group(1).split("::")[-1], []):
                m = re.search(r"([\w:]+)\s*[&*]?\s*(?:[\w:]+::)?" + cm.group(1).split("::")[-1] + r"\s*$", before)
                if m:
                    return m.group(1)
        return None

    def eval_type_tables(self, etype, fields, source, pos, depth):
        """The field of every record in every table whose elements are etype."""
        short = etype.split("::")[-1]
        pat = re.compile(r"(?:\b" + short + r"\s+(?:[\w:]+::)?(\w+)\s*\[[^\]]*\]\s*=\s*\{|<\s*(?:const\s+)?(?:[\w:]+::)?" +
                         short + r"\s*>\s+(\w+)\s*(?:=\s*)?\{)")
        ids = set()
        problem = None
        seen = False
        for s in self.tree.sources:
            if short not in s.code:
                continue
            for m, open_pos, close in bracketed_matches(pat, s.code):
                items = [x for x in split_top(s.code[open_pos + 1:close]) if x.strip()]
                r = self.eval_records(items, etype, fields, s, m.start(), depth + 1, m.group(1) or m.group(2))
                seen = True
                ids |= r[0]
                problem = problem or r[2]
        if not seen:
            return set(), "table", f"no table of '{etype}'"
        return ids, "table", problem

    def iterator_table(self, name, source, pos):
        """The table an iterator named name was found in (it = T.constFind(...)), or None."""
        func = self.function_block(source, pos)
        lo = func[0] if func else 0
        m = None
        for m2 in re.finditer(r"\b" + name + r"\s*=\s*(" + QUAL + r")\s*(?:\.|->)\s*(?:constFind|find)\s*\(", source.code[lo:pos]):
            m = m2
        return m.group(1) if m else None

    def single_record(self, name, fields, source, depth):
        """The field of a record constant: constexpr Row kRow = {...};"""
        for s in self.tree.visible(source):
            if name not in s.code:
                continue
            m = re.search(r"\b(?:constexpr|const)\s+(?:static\s+)?([A-Z][\w:]*)\s+" + name + r"\s*=?\s*\{", s.code)
            if m and not re.match(r"(?:QVector|QList|QMap|QHash|QSet|QStringList)\b", m.group(1)):
                close = match_close(s.code, m.end() - 1)
                return self.eval_records([s.code[m.end() - 1:close + 1]], m.group(1), fields, s, m.start(), depth, name)
        return None

    def _eval_field(self, obj, fields, source, pos, depth):
        obj = strip_parens(obj)
        if re.fullmatch(IDENT, obj):
            table = self.iterator_table(obj, source, pos)
            if table:
                return self.eval_table(table, fields, source, pos, depth, mapped=True)
            if not self.is_local(obj, source, pos):
                single = self.single_record(obj, fields, source, depth)
                if single is not None:
                    return single
        vm = re.fullmatch(r"(" + QUAL + r")\s*(?:\.|->)\s*(value|at)\s*\(.*\)", obj, re.S)
        if vm:
            return self.eval_table(vm.group(1), fields, source, pos, depth, mapped=vm.group(2) == "value")
        # kTable[i].field
        m = re.fullmatch(r"(" + QUAL + r")\s*\[[^\[\]]*\]", obj)
        if m:
            return self.eval_table(m.group(1), fields, source, pos, depth)
        # it->field on an iterator over a table: not followed further
        if re.fullmatch(IDENT, obj):
            code = source.code
            rng = self.range_of(obj, source, pos)
            if rng:
                r, o = rng
                return self.eval_range(r, fields, source, o, depth)
            # const Row &row = kRows[i];
            func = self.function_block(source, pos)
            lo, hi = func if func else (0, len(code))
            dm = None
            for m2 in re.finditer(r"\b" + obj + r"\s*=\s*([^;]+);", code[lo:pos]):
                dm = m2
            if dm:
                rhs = strip_parens(dm.group(1))
                tm = re.fullmatch(r"(" + QUAL + r")\s*\[[^\[\]]*\]", rhs)
                if tm:
                    return self.eval_table(tm.group(1), fields, source, pos, depth)
                am = re.fullmatch(r"(" + QUAL + r")\s*\((.*?)\)\s*(?:\.|->)\s*(?:at|value)\s*\([^()]*\)", rhs, re.S) or \
                    re.fullmatch(r"(" + QUAL + r")\s*\((.*?)\)\s*\[[^\[\]]*\]", rhs, re.S)
                if am:
                    return self.eval_call(am.group(1), am.group(2), source, pos, depth, fields, as_table=True)
                cm = re.fullmatch(r"(" + QUAL + r")\s*\((.*)\)", rhs, re.S)
                if cm:
                    return self.eval_call(cm.group(1), cm.group(2), source, pos, depth, fields)
            return set(), "table", f"record '{obj}' not followed"
        cm = re.fullmatch(r"(" + QUAL + r")\s*\((.*)\)", obj, re.S)
        if cm:
            return self.eval_call(cm.group(1), cm.group(2), source, pos, depth, fields)
        return set(), "table", f"record '{obj}' not followed"

    # ---- functions that return an id ----------------------------------------------------------

    def functions(self):
        if self._functions is None:
            self._functions = defaultdict(list)
            for s in self.tree.sources:
                for open_pos, close in s.blocks():
                    header = self.block_header(s.code, open_pos)
                    p = self.param_list(header)
                    if p is None:
                        continue
                    nm = re.search(r"(" + QUAL + r")\s*$", p[1])
                    if nm and not re.search(r"\]\s*$", p[1]):
                        self._functions[nm.group(1).split("::")[-1]].append((s, open_pos, close, p[1]))
        return self._functions

    def eval_call(self, name, args, source, pos, depth, fields=None, as_table=False):
        short = name.split("::")[-1]
        defs = self.functions().get(short, [])
        stems = set(os.path.splitext(os.path.basename(v.path))[0] for v in self.tree.visible(source))
        defs = [d for d in defs if d[0] is source] or [d for d in defs if self.tree.sees(source, d[0])] or \
            [d for d in defs if os.path.splitext(os.path.basename(d[0].path))[0] in stems] or \
            [d for d in defs if os.path.dirname(d[0].path) == os.path.dirname(source.path)]
        if not defs:
            return set(), "helper", f"function '{name}' not found"
        ids = set()
        problem = None
        for s, open_pos, close, before in defs:
            body = s.code[open_pos + 1:close]
            rets = [m for m in re.finditer(r"\breturn\b\s*([^;]*);", body)]
            for m in rets:
                e = m.group(1).strip()
                p = open_pos + 1 + m.start()
                dm = re.fullmatch(r"\*\s*(" + IDENT + r")", e)
                im = dm and re.search(r"\b" + dm.group(1) + r"\s*=\s*(" + QUAL + r")\s*(?:\.|->)\s*(?:constFind|find)\s*\(", body)
                if fields and im:
                    r = self.eval_table(im.group(1), fields, s, p, depth + 1, mapped=True)
                elif fields and re.fullmatch(IDENT, e) and re.search(r"\b[\w:]+\s+" + e + r"\s*;", body):
                    # a record built in the body: the fields it sets are followed where they are used
                    sets = re.findall(r"\b" + e + r"\s*\.\s*" + fields[0] + r"\s*=\s*([^;]+);", body)
                    r = self.eval_all(sets, s, p, depth) if sets else (set(), "table", None)
                elif re.fullmatch(QUAL, e) and (fields or as_table) and self.tree.constant(e, s) is None:
                    r = self.eval_table(e, fields, s, p, depth + 1)
                elif as_table and not fields and e.startswith("{"):
                    r = self.eval(e, s, p, depth + 1)
                elif as_table and fields and e.startswith("{"):
                    rtype = re.search(r"<\s*([\w:]+)\s*>\s*(?:[\w:]+::)?" + short + r"\s*$", before)
                    items = [x for x in split_top(e[1:-1]) if x.strip()]
                    r = self.eval_records(items, rtype.group(1) if rtype else None, fields, s, p, depth + 1, short)
                elif fields:
                    tm = re.fullmatch(r"(" + QUAL + r")\s*\[[^\[\]]*\]", strip_parens(e))
                    vm = re.fullmatch(r"(" + QUAL + r")\s*(?:\.|->)\s*(value|at)\s*\(.*\)", strip_parens(e), re.S)
                    if tm:
                        r = self.eval_table(tm.group(1), fields, s, p, depth + 1)
                    elif vm:
                        r = self.eval_table(vm.group(1), fields, s, p, depth + 1, mapped=vm.group(2) == "value")
                    elif e.startswith("{") or re.match(r"[\w:]+\s*\{", e):
                        rtype = re.search(r"([\w:]+)\s*[&*]?\s*(?:[\w:]+::)?" + short + r"\s*$", before)
                        r = self.eval_records([e], rtype.group(1) if rtype else "", fields, s, p, depth + 1, short)
                    else:
                        r = (set(), "table", f"return of '{short}' not followed")
                else:
                    r = self.eval(e, s, p, depth + 1)
                ids |= r[0]
                problem = problem or r[2]
        return ids, "helper", problem


# ---------------------------------------------------------------------------------------------


# ---------------------------------------------------------------------------------------------
# The review table (--uses): every id with its text and each place that shows it, so that a
# reader can check that one text fits every control it labels.

KIND_RULES = [
    ("helper body", r"^(?:return\s+)?(?:[^=]*=\s*)?(?:id\s*==.*\?\s*QString\(\)\s*:\s*)?LoadStringFromID\(\s*(?!k[A-Z])[a-z]\w*\s*\);\s*$"
                    r"|\{\s*return LoadStringFromID\(\s*(?!k[A-Z])[a-z]\w*\s*\);\s*\}"),
    ("title", r"Dialog_Base\b.*\(|runNameDialog"),
    ("message", r"\b(?:confirm|notice|tell|ask|warn|toast|popup|showError|showOk|fail)\w*\s*\("),
    ("tooltip", r"setToolTip|ToolTip|toolTip|Tip\b|tips?\s*\("),
    ("placeholder", r"setPlaceholderText|Placeholder"),
    ("title", r"setWindowTitle|setTitle|Title\s*\(|title|Caption|setTabText|addTab|insertTab"),
    ("column header", r"HeaderLabels|headerData|setHeader|Header|header|horizontalHeader|m_head|Column|column"),
    ("menu entry", r"addAction|QAction|addMenu|QMenu|menu|Menu"),
    ("button", r"Btn|btn|Button|button|setCheckable|QPushButton|QToolButton|QRadioButton|QCheckBox|checkBox|CheckBox|chk"),
    ("message", r"setMsg|Msg\b|Msg\s*\(|showMsg|QMessageBox|MessageBox|setTips|Tips|Message|message|warning|information|critical|question|\bLog|KvLog|writeLog|addLog"),
    ("list entry", r"addItem|insertItem|Combo|combo|cmb|cb_|addItems"),
    ("state value", r"State|state|Status|status|case\s|switch"),
    ("label", r"Label|label|lab_|lbl|setText|addRow"),
]


def site_kind(line):
    for kind, pat in KIND_RULES:
        if re.search(pat, line):
            return kind
    return "other"


def doc_mentions(doc_dir):
    """id -> ["file.md:line: words", ...] for the lines of a folder of Markdown
    documents that name a string id by number (\"string id 470\", \"text 81\", \"message 470\")."""
    out = defaultdict(list)
    if not doc_dir or not os.path.isdir(doc_dir):
        return out
    lead = re.compile(r"(?:string ids?|UI texts?|texts?|message ids?|messages?|ids?|title|tool tip|header)"
                      r"((?:\s*(?:,|and|or|to|then)?\s*\d{1,4}\b)+)", re.I)
    for name in sorted(os.listdir(doc_dir)):
        if not name.endswith(".md"):
            continue
        with open(os.path.join(doc_dir, name), encoding="utf-8") as f:
            for n, line in enumerate(f, 1):
                for m in lead.finditer(line):
                    for num in re.findall(r"\d{1,4}", m.group(1)):
                        a = max(0, m.start() - 60)
                        words = " ".join(line[a:m.end() + 60].split())
                        out[int(num)].append(f"{name}:{n}: {words}")
    return out


def print_uses(found, texts, tree, doc_dir, markdown):
    """One row per id and site, ids shown in the most top-level folders first."""
    lines = {s.rel: s.raw.split("\n") for s in tree.sources}
    notes = doc_mentions(doc_dir)

    def folders(i):
        return sorted(set(w.split("/")[0] if "/" in w else "." for w in found.ids[i]))

    order = sorted((i for i in found.ids if i > 0),
                   key=lambda i: (-len(folders(i)), -len(found.ids[i]), i))
    cols = ["id", "text", "folders", "sites", "site", "kind", "code", "notes"]
    if markdown:
        print("| " + " | ".join(cols) + " |")
        print("|" + "---|" * len(cols))
    else:
        print("\t".join(cols))
    for i in order:
        sites = sorted(found.ids[i], key=lambda w: (w.rsplit(":", 1)[0], int(w.rsplit(":", 1)[1])
                                                   if ":" in w and w.rsplit(":", 1)[1].isdigit() else 0))
        refs = notes.get(i, [])
        for k, w in enumerate(sites):
            rel, _, ln = w.rpartition(":") if ":" in w else (w, "", "")
            code = ""
            if ln.isdigit() and rel in lines:
                src = lines[rel]
                code = " ".join(src[int(ln) - 1].split()) if int(ln) <= len(src) else ""
            kind = site_kind(code) if code else "listed"
            ref = " ; ".join(refs[:3]) if k == 0 else ""
            row = [str(i), texts.get(i, "<no text>"), str(len(folders(i))), str(len(sites)), w, kind,
                   code[:200], ref[:400]]
            if markdown:
                print("| " + " | ".join(c.replace("|", "\\|") for c in row) + " |")
            else:
                print("\t".join(c.replace("\t", " ") for c in row))


def read_table(path):
    texts = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#") or "\t" not in line:
                continue
            sid, text = line.split("\t", 1)
            if sid.strip().isdigit():
                texts[int(sid)] = text
    return texts


def read_known(path):
    """Arguments whose ids the scan cannot follow, each with where they come from:
    <file>\t<argument as written>\t<ids or 'none'>\t<why>."""
    known = {}
    if not path or not os.path.exists(path):
        return known
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            parts = line.split("\t")
            if len(parts) < 4:
                continue
            ids = set()
            if parts[2].strip() != "none":
                for tok in parts[2].split(","):
                    tok = tok.strip()
                    if "-" in tok:
                        a, b = tok.split("-")
                        ids |= set(range(int(a), int(b) + 1))
                    elif tok:
                        ids.add(int(tok))
            known[(parts[0], " ".join(parts[1].split()))] = ids
    return known


def id_count(root, fallback=4200):
    """The number of ids the language build writes (KV_STRING_ID_COUNT), so
    that the check and the language file cannot part."""
    path = os.path.join(root, "resources", "language", "CMakeLists.txt")
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            m = re.search(r"set\(\s*KV_STRING_ID_COUNT\s+(\d+)\s*\)", f.read())
        if m:
            return int(m.group(1))
    return fallback


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--table", required=True)
    ap.add_argument("--known")
    ap.add_argument("--count", type=int,
                    help="ids run from 0 to COUNT-1; by default the language build's KV_STRING_ID_COUNT")
    ap.add_argument("--list", action="store_true", help="print every id found with where it is used")
    ap.add_argument("--uses", action="store_true",
                    help="print the review table: one row per id and use site (TSV), "
                         "ids shown in the most top-level folders first")
    ap.add_argument("--markdown", action="store_true", help="with --uses: a Markdown table")
    ap.add_argument("--notes", help="with --uses: a folder of Markdown documents whose lines naming ids are quoted")
    args = ap.parse_args()

    if args.count is None:
        args.count = id_count(args.root)
    texts = read_table(args.table)
    known = read_known(args.known)
    tree = Tree(args.root)
    scanner = Scanner(tree, known)
    found = scanner.run()
    for (rel, expr), ids in known.items():
        if (rel, expr) not in scanner.known_used:
            continue
        for i in ids:
            found.ids[i].add(rel)
            found.kinds["listed"].add(i)

    if args.list:
        for i in sorted(found.ids):
            print(i, "\t", texts.get(i, "<no text>"), "\t", " ".join(sorted(found.ids[i])[:4]))
        for k, v in sorted(found.kinds.items()):
            print(f"# {k}: {len(v)}", file=sys.stderr)

    if args.uses:
        print_uses(found, texts, tree, args.notes, args.markdown)

    failures = 0
    for rel, expr in sorted(set(known) - scanner.known_used):
        print(f"{rel}: listed use '{expr}' is no longer one the scan cannot follow; drop it from the list")
        failures += 1
    for (rel, expr), (line, reason) in sorted(found.unresolved.items()):
        print(f"{rel}:{line}: {reason}: {expr}")
        failures += 1
    for i in sorted(found.ids):
        if not 0 <= i < args.count:
            print(f"{sorted(found.ids[i])[0]}: id {i} outside 0..{args.count - 1}")
            failures += 1
        elif i not in texts:
            print(f"{sorted(found.ids[i])[0]}: id {i} has no English text")
            failures += 1
    print(f"{len(found.ids)} ids in use; {failures} findings", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
