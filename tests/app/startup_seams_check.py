#!/usr/bin/env python3
"""The start-up seams that are still their do-nothing default.

Several parts of the client take their outside calls from an Env or Hooks
struct or class whose defaults do nothing (an empty body, a fixed stand-in
value, an empty function), for the start-up installers that main runs to
replace. This check reads the product sources for every such default:

  virtual   a virtual function of an *Env / *Hooks class whose body (in the
            class or in the class's own .cpp) does nothing or returns a
            constant
  lambda    a std::function member whose default (its initialiser, or the
            lambda the struct's own source gives it when it builds the
            client's struct) does nothing or returns a constant
  empty     a std::function member without a default whose callers have no
            fallback of their own (an empty one does nothing)

and compares them with what the seam probe saw in the running client once
main had run its installers (--report: "seam<TAB>what" lines, where what is
"empty", "base" (the virtual is the class's own), "override <class>" or the
demangled type of the installed function). Every default still in place
must be on the list (--list: "seam | reason") with the reason it may stay
empty; a listed seam that is replaced fails as stale, and so does a seam of
the list or of the probe that the sources no longer hold.

usage: startup_seams_check.py [--root DIR] [--report FILE] [--list FILE]
       startup_seams_check.py --inventory   (the defaults the sources hold)
"""
import argparse
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "widgets"))
import member_classes_check as sources  # noqa: E402  (the tree reader)

DEFAULT_ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
DEFAULT_LIST = os.path.join(HERE, "startup_seams_left_empty.txt")

# A body that does nothing: "{}", "{ return; }", "{ return nullptr; }",
# "{ return {}; }", "{ return QString(); }", "{ return 0; }", "{ return kName; }".
NOOP_BODY = re.compile(r"^\{\s*(?:return\s*(?:nullptr|false|true|-?\d+|\{\}|[A-Z]\w*(?:<[^<>]*>)?\(\)|\"[^\"]*\"|"
                       r"(?:\w+::)*(?:k[A-Z]\w*|[A-Z][A-Z0-9_]+|[A-Z]\w*::[A-Z]\w*))?\s*;\s*)?\}$", re.S)
SEAM_TYPE = re.compile(r"\b(?:class|struct)\s+(\w*(?:Env|Hooks))\b\s*(?:final\s*)?(?::[^{;]*)?\{")


def squeeze(text):
    return re.sub(r"\s+", " ", text).strip()


def is_noop(body):
    return bool(NOOP_BODY.match(squeeze(body)))


class Default:
    def __init__(self, seam, kind, where, detail):
        self.seam = seam      # "Owner::Type::member" as the probe names it
        self.kind = kind      # virtual | lambda | empty
        self.where = where    # file:line of the default
        self.detail = detail  # the builder function of a lambda default


def seam_name(tree, header, type_name, offset):
    """The seam's name: its namespace and enclosing classes with its own ("kvfaces::Env")."""
    t = tree.text(header)
    scopes = []
    for m in re.finditer(r"\b(namespace\s+(\w+)\s*|(?:class|struct)\s+(?:[A-Z_]+_EXPORT\s+)?(\w+)[^;{()]*)\{",
                         t[:offset]):
        end = sources.matching_brace(t, m.end() - 1)
        if end > offset:
            scopes.append(m.group(2) or m.group(3))
    return "::".join(scopes + [type_name])


def builder_defaults(tree, files, member):
    """(file, line, function, lambda body or None) of what a struct's own
    sources assign to member when they build the client's struct."""
    out = []
    for rel in files:
        t = tree.text(rel)
        if not t:
            continue
        for m in re.finditer(r"\b\w+\s*\.\s*%s\s*=\s*" % re.escape(member), t):
            lam = re.match(r"\[[^\]]*\]\s*(?:\([^)]*\))?\s*(?:mutable\s*)?(?:->\s*[\w:<>*&\s]+?)?\s*(\{)", t[m.end():])
            body = None
            if lam:
                start = m.end() + lam.start(1)
                body = t[start:sources.matching_brace(t, start) + 1]
            out.append((rel, sources.line_of(t, m.start()), enclosing_function(t, m.start()), body))
    return out


def enclosing_function(t, offset):
    """The name of the function whose body holds offset (a rough reading)."""
    best = None
    for m in re.finditer(r"^(?:[\w<][\w:<>,*& \t]*[\s*&])?([\w:~]+)\s*\([^;{}]*\)\s*(?:const\s*)?\{", t[:offset], re.M):
        end = sources.matching_brace(t, m.end() - 1)
        if end > offset:
            best = m.group(1)
    return best or ""


def users(tree, scope_name, accessor_files):
    """The product files that use a seam type: those naming its scope (its
    namespace, outer class or itself), and the files of its accessors."""
    word = re.compile(r"\b%s\b" % re.escape(scope_name))
    return [rel for rel in tree.files if rel in accessor_files or word.search(tree.text(rel) or "")]


def fallbacks(tree, member, files):
    """The fallbacks the callers give an empty member: "x ? x(...) : fallback"."""
    out = []
    pattern = re.compile(r"\b%s\s*\?\s*[^;:]*?:\s*([^;]+);" % re.escape(member))
    for rel in files:
        t = tree.text(rel) or ""
        if member not in t:
            continue
        out += [squeeze(m.group(1)) for m in pattern.finditer(t)]
        # "if (!x.member) return fallback;" or "if (x.member) return x.member(); return fallback;"
        for m in re.finditer(r"if\s*\(\s*!\s*[\w().>:-]*\b%s\s*\)\s*return\s+([^;]+);" % re.escape(member), t):
            out.append(squeeze(m.group(1)))
        # "if (x.member) { x.member(...); return; } <fallback>": what follows
        # the guarded call in the same block, when the guard returns
        for m in re.finditer(r"if\s*\(\s*[\w().>:-]*\b%s\s*\)\s*" % re.escape(member), t):
            at = m.end()
            if at < len(t) and t[at] == "{":
                end = sources.matching_brace(t, at) + 1
            else:
                end = t.find(";", at) + 1
            guarded = t[at:end]
            other = re.match(r"\s*else\b\s*", t[end:])
            if other:
                # "if (x.member) x.member(...); else <fallback>"
                start = end + other.end()
                stop = sources.matching_brace(t, start) + 1 if t[start:start + 1] == "{" else t.find(";", start) + 1
                out.append("{" + squeeze(t[start:stop]))
                continue
            if "return" not in guarded:
                continue
            depth = 0
            i = end
            while i < len(t):
                if t[i] == "{":
                    depth += 1
                elif t[i] == "}":
                    if depth == 0:
                        break
                    depth -= 1
                i += 1
            rest = squeeze(t[end:i])
            if rest:
                out.append(rest[7:-1].strip() if rest.startswith("return ") and rest.count(";") == 1 else "{" + rest)
    return out


def accessor_files(tree):
    """Type name -> the .cpp files that define a function returning it
    ("Env &env()", "Hooks defaultHooks()", "Env clientEnv()")."""
    out = {}
    pattern = re.compile(r"^(?:const\s+)?(?:\w+::)*(\w*(?:Env|Hooks))\s*&?\s*(?:\w+::)*\w+\s*\([^;{)]*\)\s*\{", re.M)
    for rel in tree.files:
        if rel.endswith(".cpp"):
            for m in pattern.finditer(tree.text(rel) or ""):
                out.setdefault(m.group(1), set()).add(rel)
    return out


def inventory(tree):
    """Every do-nothing default of a seam in the product sources."""
    found = []
    accessors = accessor_files(tree)
    for header in tree.files:
        if not header.endswith(".h"):
            continue
        t = tree.text(header)
        for m in SEAM_TYPE.finditer(t):
            type_name = m.group(1)
            span = sources.class_body(t[m.start():], type_name)
            if not span:
                continue
            a, b = m.start() + span[0], m.start() + span[1]
            # the type's own members: the bodies of types nested in it are theirs
            inner = []
            for n in re.finditer(r"\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?(?::[^{;]*)?\{", t[m.end():b]):
                start = m.end() + n.end() - 1
                inner.append((start - a, sources.matching_brace(t, start) + 1 - a))
            body = sources.blank_spans(t[a:b], inner)
            name = seam_name(tree, header, type_name, m.start())
            # the struct's own sources: its header, its .cpp and the files
            # that define its accessor or build the client's struct
            own = [header] + [f for f in (header[:-2] + ".cpp",) if tree.text(f)]
            # (a short name such as "Env" is many types': the scope's name tells them apart)
            scope = re.compile(r"\b%s\b" % re.escape(name.split("::")[0]))
            own += [f for f in sorted(accessors.get(type_name, ())) if f not in own and scope.search(tree.text(f))]
            type_users = None
            for v in re.finditer(r"\bvirtual\s+[^;{}()]*?\b(\w+)\s*\(([^;{}]*?)\)\s*(?:const\s*)?"
                                 r"(\{(?:[^{}]|\{[^{}]*\})*\}|;)", body):
                function = v.group(1)
                where = "%s:%d" % (header, sources.line_of(t, a + v.start()))
                text = v.group(3)
                if text == ";":
                    text = None
                    for rel in own[1:]:
                        ct = tree.text(rel)
                        d = re.search(r"\b%s\s*::\s*%s\s*\([^;{]*\)\s*(?:const\s*)?(\{)" % (type_name, function), ct)
                        if d:
                            text = ct[d.start(1):sources.matching_brace(ct, d.start(1)) + 1]
                            where = "%s:%d" % (rel, sources.line_of(ct, d.start()))
                            break
                if text and is_noop(text):
                    found.append(Default("%s::%s" % (name, function), "virtual", where, ""))
            for v in re.finditer(r"std::function<(?:[^<>;]|<(?:[^<>;]|<[^<>;]*>)*>)*>\s+(\w+)\s*(=\s*[^;]*)?;", body):
                member = v.group(1)
                where = "%s:%d" % (header, sources.line_of(t, a + v.start()))
                init = v.group(2) or ""
                lam = re.search(r"\](?:\s*\([^)]*\))?\s*(?:->\s*[\w:<>*&\s]+?)?\s*(\{.*\})\s*$", init, re.S)
                if init:
                    if lam and is_noop(lam.group(1)):
                        found.append(Default("%s::%s" % (name, member), "lambda", where, type_name))
                    continue
                built = builder_defaults(tree, own[1:], member)
                if built:
                    for rel, line, function, text in built:
                        if text is not None and is_noop(text):
                            found.append(Default("%s::%s" % (name, member), "lambda", "%s:%d" % (rel, line),
                                                 function.split("::")[-1]))
                    continue
                if type_users is None:
                    type_users = users(tree, name.split("::")[0], set(own))
                if not any(not is_noop("{ return %s; }" % f) for f in fallbacks(tree, member, type_users)):
                    found.append(Default("%s::%s" % (name, member), "empty", where, ",".join(own)))
    return found


# Seams the probe cannot read in the running client, with why: start-up's
# part is read from the sources instead (an assignment to the member in a
# product source outside the seam's own files).
NO_ACCESSOR = {
    "DevMsgDistributor::Hooks": "the alarm intake keeps the hooks it is made with to itself",
    "kvTreeEnv::LocalRecordHooks": "the device tree keeps the installed local recording hooks to itself",
}


def installed_in_sources(tree, d):
    """file:line of an assignment to the member outside the seam's own files, or None."""
    scope_name = d.seam.split("::")[0]
    member = d.seam.rsplit("::", 1)[-1]
    own = set(d.detail.split(",")) if d.kind == "empty" else set()
    own.add(d.where.split(":")[0])
    word = re.compile(r"\b%s\b" % re.escape(scope_name))
    assign = re.compile(r"\b\w+\s*\.\s*%s\s*=[^=]" % re.escape(member))
    for rel in tree.files:
        if rel in own or not rel.endswith(".cpp"):
            continue
        t = tree.text(rel) or ""
        m = assign.search(t)
        if m and word.search(t):
            return "%s:%d" % (rel, sources.line_of(t, m.start()))
    return None


def still_default(d, seen):
    """Whether the probe's report shows the default still in place."""
    if d.kind == "virtual":
        return not seen.startswith("override ")  # "base", or no installed object at all
    if d.kind == "empty":
        return seen == "empty"
    # a lambda default: the installed function is the builder's (or the struct's) own lambda
    return seen == "empty" or ("%s(" % d.detail in seen or "%s::{lambda" % d.detail in seen)


def read_list(path):
    rows = {}
    problems = []
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            s = line.strip()
            if not s or s.startswith("#"):
                continue
            parts = [p.strip() for p in s.split("|", 1)]
            if len(parts) != 2 or len(parts[1]) < 20:
                problems.append("%s:%d: give the seam and the reason it may stay empty" % (os.path.basename(path), n))
                continue
            if parts[0] in rows:
                problems.append("%s:%d: listed twice: %s" % (os.path.basename(path), n, parts[0]))
            rows[parts[0]] = parts[1]
    return rows, problems


def read_report(path):
    seen = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if "\t" in line:
                seam, what = line.split("\t", 1)
                seen[seam] = what
    return seen


def compare(tree, defaults, seen, listed):
    """The failures, and the seams found still empty."""
    failures = []
    empty = []
    names = {d.seam for d in defaults}
    for d in defaults:
        owner = d.seam.rsplit("::", 1)[0]
        if d.seam not in seen and owner in NO_ACCESSOR:
            at = installed_in_sources(tree, d)
            seen[d.seam] = ("set at %s (read from the sources: %s)" % (at, NO_ACCESSOR[owner])) if at else (
                "empty" if d.kind == "empty" else "%s()::{lambda" % d.detail)
        if d.seam not in seen:
            failures.append("%s: %s (default at %s) is not read by the seam probe: add it to KvSeamProbe.cpp" % (
                d.seam, d.kind, d.where))
            continue
        if still_default(d, seen[d.seam]):
            empty.append(d)
            if d.seam not in listed:
                failures.append("%s: still its default after start-up (%s at %s): install it at start-up, or list "
                                "it with the reason it may stay empty" % (d.seam, d.kind, d.where))
        elif d.seam in listed:
            failures.append("%s: replaced at start-up (%s): take it off the list" % (d.seam, seen[d.seam]))
    for seam in sorted(listed):
        if seam not in names:
            failures.append("%s: listed, but no such seam with a do-nothing default in the sources" % seam)
    return failures, empty


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--root", default=DEFAULT_ROOT)
    ap.add_argument("--report")
    ap.add_argument("--list", default=DEFAULT_LIST)
    ap.add_argument("--inventory", action="store_true")
    args = ap.parse_args()
    tree = sources.Tree(args.root)
    defaults = inventory(tree)
    if args.inventory:
        for d in defaults:
            print("%s\t%s\t%s\t%s" % (d.seam, d.kind, d.where, d.detail))
        return 0
    listed, problems = read_list(args.list)
    failures, empty = compare(tree, defaults, read_report(args.report), listed)
    failures = problems + failures
    print("%d do-nothing defaults; %d still in place after start-up, each on the list:" % (len(defaults), len(empty)))
    for d in empty:
        print("  %s (%s at %s): %s" % (d.seam, d.kind, d.where, listed.get(d.seam, "NOT LISTED")))
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
