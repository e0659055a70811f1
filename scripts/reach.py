#!/usr/bin/env python3
"""Lists the product functions that nothing the client links refers to.

Reads the link statements of a Ninja build folder (build.ninja: which objects
and libraries make each program and library), then each object's symbol table
and relocations. A Debug build compiles at -O0 with position-independent code,
so every call, even to a function of the same file, is a relocation against
the callee's symbol; vtables and moc's tables refer to virtuals, slots and
signals the same way, so those count as reached like any call. A reference
from a function to itself (recursion) does not count.

The client's side is the client program, every library it links (with their
own links, recursively) and the plugins the build makes for it (module
libraries). Objects built from tests/ are the tests' side; every other object
is product. A product function is a function with external linkage defined
in a product object, or an inline function of a product class that only
test objects emit. Each one nothing on the client's side refers to is put
in one of these kinds:

  tests-linked   only tests refer to it; defined out of line in a library the
                 client links
  tests-inline   only tests refer to it; an inline function that only test
                 objects emit
  tests-unlinked only tests refer to it; defined in a product library the
                 client does not link
  product        product libraries or programs the client does not link refer
                 to it (tests may as well)
  nothing        nothing refers to it

The targets of generated or vendored code (GENERATED_TARGETS) are left out.

Unity builds change nothing: an object is a batch of sources, and its
relocations still name every callee. What each object holds is cached in the
build folder (reach/objects.cache), keyed by the object's size and time.

usage: reach.py [--build DIR] [--list [KIND,...]] [--check] [--allow FILE]
  (no option)  prints the counts by kind
  --list       prints every function found (or those of the given kinds):
               kind, library, function
  --check      fails when a setter, installer or source (set..., install...,
               register..., ...Source, ...Provider) that only tests refer to
               is not on the allow-list (default scripts/reach-allow.txt)
"""
import argparse
import fnmatch
import mmap
import os
import pickle
import re
import struct
import subprocess
import sys
from concurrent.futures import ProcessPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.dirname(HERE)
CACHE_VERSION = 2

# Object folders of the tests' side (relative to the build folder).
TEST_PREFIXES = ("tests/", "bench/")
# Targets of generated or vendored code, left out: what they define is what
# their generator or upstream gives, not what the client asked for.
GENERATED_TARGETS = {
    "kv_onvif_soap": "gSOAP's stubs and serializers of the ONVIF services",
    "kv_sqlcipher_engine": "the SQLCipher amalgamation",
    "kv_multicast_pb": "protobuf's classes of the multicast messages",
}
# Entry points that the loader or a plugin loader looks up by name.
ENTRY_POINTS = {"main", "qt_plugin_instance", "qt_plugin_query_metadata"}

KINDS = ("tests-linked", "tests-inline", "tests-unlinked", "product", "nothing")
KIND_TEXT = {
    "tests-linked": "only tests, out of line in libraries the client links",
    "tests-inline": "only tests, inline functions emitted only in tests",
    "tests-unlinked": "only tests, in product libraries the client does not link",
    "product": "product libraries the client does not link (and maybe tests)",
    "nothing": "nothing at all",
}

SHT_SYMTAB = 2
SHT_RELA = 4
SHT_SYMTAB_SHNDX = 18
SHF_ALLOC = 0x2
SHN_UNDEF = 0
SHN_LORESERVE = 0xFF00
SHN_XINDEX = 0xFFFF
STT_FUNC = 2
STT_GNU_IFUNC = 10
STB_LOCAL = 0
STB_GLOBAL = 1
STB_WEAK = 2


# ---------------------------------------------------------------- link records

def ninja_statements(path):
    """(outputs, rule, explicit inputs, variables) of each build statement."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    i = 0
    n = len(lines)
    while i < n:
        line = lines[i]
        i += 1
        if not line.startswith("build "):
            continue
        while line.endswith("$") and not line.endswith("$$") and i < n:
            line = line[:-1] + lines[i].lstrip()
            i += 1
        vars_ = {}
        while i < n and lines[i].startswith("  "):
            key, _, value = lines[i].strip().partition(" = ")
            vars_[key] = value
            i += 1
        head, _, rest = split_unescaped(line[len("build "):], ":")
        outputs = [unescape(t) for t in split_words(head.split(" |")[0])]
        words = split_words(rest)
        if not words:
            continue
        rule = words[0]
        explicit = []
        for w in words[1:]:
            if w in ("|", "||", "|@"):
                break
            explicit.append(unescape(w))
        yield outputs, rule, explicit, vars_


def split_unescaped(text, sep):
    j = 0
    while j < len(text):
        if text[j] == "$":
            j += 2
            continue
        if text[j] == sep:
            return text[:j], sep, text[j + 1:]
        j += 1
    return text, "", ""


def split_words(text):
    words = []
    cur = []
    j = 0
    while j < len(text):
        c = text[j]
        if c == "$" and j + 1 < len(text):
            cur.append(text[j:j + 2])
            j += 2
            continue
        if c == " ":
            if cur:
                words.append("".join(cur))
                cur = []
        else:
            cur.append(c)
        j += 1
    if cur:
        words.append("".join(cur))
    return words


def unescape(word):
    return re.sub(r"\$(.)", r"\1", word)


class Link:
    def __init__(self, output, kind, objects, libs):
        self.output = output
        self.kind = kind          # exe, shared, module, static
        self.objects = objects
        self.libs = libs


def read_links(build):
    links = {}
    for outputs, rule, explicit, vars_ in ninja_statements(os.path.join(build, "build.ninja")):
        m = re.match(r"^(?:CXX|C)_(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY|STATIC_LIBRARY)_LINKER__", rule)
        if not m:
            continue
        kind = {"EXECUTABLE": "exe", "SHARED_LIBRARY": "shared",
                "MODULE_LIBRARY": "module", "STATIC_LIBRARY": "static"}[m.group(1)]
        objects = [p for p in explicit if p.endswith(".o")]
        libs = [t for t in vars_.get("LINK_LIBRARIES", "").split()
                if not t.startswith("-") and not os.path.isabs(t) and (t.endswith(".so") or t.endswith(".a"))]
        links[outputs[0]] = Link(outputs[0], kind, objects, libs)
    return links


def closure(links, start):
    seen = set()
    todo = [start]
    while todo:
        out = todo.pop()
        if out in seen or out not in links:
            continue
        seen.add(out)
        todo.extend(links[out].libs)
    return seen


def client_name(build):
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("KV_PROGRAM_NAME:"):
                return line.split("=", 1)[1].strip()
    raise SystemExit("reach: the build folder's CMakeCache.txt has no KV_PROGRAM_NAME")


# ---------------------------------------------------------------- objects

def read_object(path):
    """(defined, refs): the functions with external linkage the object defines
    as {name: 'G'|'W'} and the names its code and data refer to, leaving out a
    function's references to itself."""
    with open(path, "rb") as f:
        data = mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)
    try:
        if data[:4] != b"\x7fELF" or data[4] != 2 or data[5] != 1:
            return {}, set()
        shoff, = struct.unpack_from("<Q", data, 0x28)
        shnum, shstrndx = struct.unpack_from("<HxxH", data, 0x3C)
        first = struct.unpack_from("<IIQQQQIIQQ", data, shoff)
        if shnum == 0:
            shnum = first[5]
        if shstrndx == SHN_XINDEX:
            shstrndx = first[6]
        sections = [struct.unpack_from("<IIQQQQIIQQ", data, shoff + k * 64) for k in range(shnum)]
        symtab = next((k for k, s in enumerate(sections) if s[1] == SHT_SYMTAB), None)
        if symtab is None:
            return {}, set()
        _, _, _, _, sym_off, sym_size, strtab, _, _, _ = sections[symtab]
        str_off = sections[strtab][4]
        shndx_ext = None
        for s in sections:
            if s[1] == SHT_SYMTAB_SHNDX and s[6] == symtab:
                shndx_ext = struct.unpack_from("<%dI" % (s[5] // 4), data, s[4])

        def cstr(off):
            end = data.find(b"\0", str_off + off)
            return data[str_off + off:end].decode("utf-8", "replace")

        names = []
        funcs_by_section = {}
        defined = {}
        for k, (st_name, st_info, _, st_shndx, st_value, st_size) in enumerate(
                struct.iter_unpack("<IBBHQQ", data[sym_off:sym_off + sym_size])):
            bind = st_info >> 4
            typ = st_info & 0xF
            name = cstr(st_name) if st_name and (bind != STB_LOCAL or typ == STT_FUNC) else ""
            names.append(name)
            if st_shndx == SHN_XINDEX and shndx_ext is not None:
                st_shndx = shndx_ext[k]
            elif st_shndx >= SHN_LORESERVE:
                continue
            if st_shndx != SHN_UNDEF and typ in (STT_FUNC, STT_GNU_IFUNC) and name:
                funcs_by_section.setdefault(st_shndx, []).append((st_value, st_value + max(st_size, 1), name))
                if bind in (STB_GLOBAL, STB_WEAK):
                    defined[name] = "G" if bind == STB_GLOBAL else "W"
        for lst in funcs_by_section.values():
            lst.sort()

        refs = set()
        for s in sections:
            if s[1] != SHT_RELA:
                continue
            target = s[7]
            if target >= len(sections) or not (sections[target][2] & SHF_ALLOC):
                continue
            funcs = funcs_by_section.get(target, [])
            for r_offset, r_info, _ in struct.iter_unpack("<QQq", data[s[4]:s[4] + s[5]]):
                sym = r_info >> 32
                if sym >= len(names):
                    continue
                name = names[sym]
                if not name:
                    continue
                if funcs and self_reference(funcs, r_offset, name):
                    continue
                refs.add(name)
        return defined, refs
    finally:
        data.close()


def self_reference(funcs, offset, name):
    """Whether the relocation at offset lies in the body of the function name."""
    lo = 0
    hi = len(funcs)
    while lo < hi:
        mid = (lo + hi) // 2
        if funcs[mid][0] <= offset:
            lo = mid + 1
        else:
            hi = mid
    k = lo - 1
    # Aliases (a constructor's complete and base variants) share one start.
    while k >= 0 and funcs[k][0] == funcs[lo - 1][0]:
        if offset < funcs[k][1] and funcs[k][2] == name:
            return True
        k -= 1
    return False


def read_objects(build, paths):
    cache_dir = os.path.join(build, "reach")
    cache_file = os.path.join(cache_dir, "objects.cache")
    cache = {}
    try:
        with open(cache_file, "rb") as f:
            stored = pickle.load(f)
        if stored.get("version") == CACHE_VERSION:
            cache = stored["objects"]
    except (OSError, EOFError, pickle.UnpicklingError, KeyError):
        pass
    result = {}
    todo = []
    for p in paths:
        full = os.path.join(build, p)
        try:
            st = os.stat(full)
        except OSError:
            continue
        key = (st.st_size, st.st_mtime_ns)
        hit = cache.get(p)
        if hit and hit[0] == key:
            result[p] = hit[1]
        else:
            todo.append((p, key))
    if todo:
        jobs = int(os.environ.get("KV_REACH_JOBS", "0")) or min(4, os.cpu_count() or 1)
        with ProcessPoolExecutor(max_workers=jobs) as pool:
            for (p, key), value in zip(todo, pool.map(read_object, [os.path.join(build, p) for p, _ in todo],
                                                      chunksize=8)):
                result[p] = value
                cache[p] = (key, value)
        os.makedirs(cache_dir, exist_ok=True)
        kept = {p: cache[p] for p in cache if p in result}
        tmp = cache_file + ".tmp%d" % os.getpid()
        with open(tmp, "wb") as f:
            pickle.dump({"version": CACHE_VERSION, "objects": kept}, f, protocol=pickle.HIGHEST_PROTOCOL)
        os.replace(tmp, cache_file)
    return result


def demangle(names):
    names = list(names)
    if not names:
        return {}
    out = subprocess.run(["c++filt"], input="\n".join(names) + "\n", capture_output=True,
                         text=True, check=True).stdout.split("\n")
    return dict(zip(names, out))


# ---------------------------------------------------------------- names

def mangled_scope(name):
    """The first name of a mangled nested name (_ZN[K]3Foo...), or None."""
    m = re.match(r"^_ZN[rVKRO]*(\d+)", name)
    if not m:
        return None
    length = int(m.group(1))
    start = m.end()
    return name[start:start + length]


def strip_params(signature):
    """'A::b(int) const' -> 'A::b': the qualified name without its parameters."""
    s = re.sub(r" \[clone [^\]]*\]$", "", signature)
    s = re.sub(r"(\s*(const|volatile|&&|&|noexcept))+$", "", s)
    if not s.endswith(")"):
        return s
    depth = 0
    for k in range(len(s) - 1, -1, -1):
        c = s[k]
        if c == ")":
            depth += 1
        elif c == "(":
            depth -= 1
            if depth == 0:
                return s[:k]
    return s


def last_component(qualified):
    depth = 0
    for k in range(len(qualified) - 1, -1, -1):
        c = qualified[k]
        if c in ">)":
            depth += 1
        elif c in "<(":
            depth -= 1
        elif c == ":" and depth == 0 and k > 0 and qualified[k - 1] == ":":
            return qualified[k + 1:]
    return qualified


SETTER = re.compile(r"^(set|install|register)([A-Z0-9_]|$)|(Source|Provider)s?$")


def is_setter_like(qualified):
    name = re.sub(r"<.*$", "", last_component(qualified))
    return bool(SETTER.search(name))


# ---------------------------------------------------------------- the list

def target_of(obj):
    m = re.search(r"CMakeFiles/([^/]+)\.dir/", obj)
    return m.group(1) if m else obj


def find_unreached(build):
    links = read_links(build)
    client = "bin/" + client_name(build)
    if client not in links:
        raise SystemExit("reach: build.ninja links no %s" % client)
    if not os.path.exists(os.path.join(build, client)):
        raise SystemExit("reach: %s is not built; build everything first" % os.path.join(build, client))
    client_outputs = closure(links, client)
    for out, link in links.items():
        if link.kind == "module" and not out.startswith(TEST_PREFIXES):
            client_outputs |= closure(links, out)
    client_objects = set()
    for out in client_outputs:
        client_objects.update(links[out].objects)
    all_objects = set()
    for link in links.values():
        all_objects.update(link.objects)

    def side(obj):
        if obj in client_objects:
            return "client"
        if obj.startswith(TEST_PREFIXES):
            return "tests"
        return "product"

    objects = read_objects(build, sorted(all_objects))
    missing = len(all_objects) - len(objects)

    strong_product = {}     # name -> target, defined out of line in a product object
    weak_product = set()
    weak_tests = set()
    referenced = {"client": set(), "tests": set(), "product": set()}
    for obj, (defined, refs) in objects.items():
        where = side(obj)
        referenced[where] |= refs
        if target_of(obj) in GENERATED_TARGETS:
            continue
        for name, bind in defined.items():
            if where == "tests":
                if bind == "W":
                    weak_tests.add(name)
            elif bind == "G":
                if name not in strong_product or where == "client":
                    strong_product[name] = (target_of(obj), where == "client")
            else:
                weak_product.add(name)
                if name not in strong_product:
                    strong_product.setdefault(("weak", name), (target_of(obj), where == "client"))

    product_scopes = {mangled_scope(n) for n in strong_product if isinstance(n, str)}
    product_scopes.discard(None)

    candidates = {}   # mangled -> (target, defined in the client's side, inline only in tests)
    for key, (target, in_client) in strong_product.items():
        name = key[1] if isinstance(key, tuple) else key
        if isinstance(key, tuple):
            # An inline function or template instance: the product's when
            # its class or namespace is.
            scope = mangled_scope(name)
            if name in strong_product or not scope or scope not in product_scopes:
                continue
        candidates[name] = (target, in_client, False)
    for name in weak_tests - weak_product - set(candidates):
        scope = mangled_scope(name)
        if scope and scope in product_scopes:
            candidates[name] = ("(inline)", False, True)

    names = demangle(candidates)
    groups = {}       # demangled signature -> kind ranks of its variants
    for name, (target, in_client, inline_only) in candidates.items():
        if name in ENTRY_POINTS:
            continue
        signature = names.get(name, name)
        if signature.startswith(("non-virtual thunk", "virtual thunk", "covariant return thunk")):
            continue
        if name in referenced["client"]:
            kind = None
        elif name in referenced["product"]:
            kind = "product"
        elif name in referenced["tests"]:
            if inline_only:
                kind = "tests-inline"
            elif in_client:
                kind = "tests-linked"
            else:
                kind = "tests-unlinked"
        else:
            kind = "nothing"
        groups.setdefault(signature, []).append((kind, target))

    total = len(groups)
    found = []
    for signature, variants in groups.items():
        kinds = [k for k, _ in variants]
        if None in kinds:
            continue
        kind = min(kinds, key=KINDS.index)
        target = next(t for k, t in variants if k == kind)
        found.append((kind, target, signature))
    found.sort(key=lambda f: (KINDS.index(f[0]), f[1], f[2]))
    return total, found, missing


# ---------------------------------------------------------------- allow-list

def read_allow(path):
    """[(pattern, kind, reason, line number)] of the allow-list."""
    entries = []
    problems = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            text = line.strip()
            if not text or text.startswith("#"):
                continue
            parts = [p.strip() for p in text.split(" | ")]
            if len(parts) != 3 or not all(parts):
                problems.append("%s:%d: want 'function | kind | reason'" % (path, number))
                continue
            entries.append((parts[0], parts[1], parts[2], number))
    return entries, problems


def allowed_by(entries, qualified):
    for pattern, _, _, number in entries:
        if pattern == qualified or (any(c in pattern for c in "*?[") and fnmatch.fnmatchcase(qualified, pattern)):
            return number
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.environ.get("KV_BUILD_DIR", os.path.join(SOURCE_DIR, "build")))
    parser.add_argument("--list", nargs="?", const=",".join(KINDS), default=None)
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--allow", default=os.path.join(HERE, "reach-allow.txt"))
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    if not os.path.exists(os.path.join(build, "build.ninja")):
        raise SystemExit("reach: %s is not a Ninja build folder" % build)
    total, found, missing = find_unreached(build)
    if missing:
        print("reach: %d objects are not built; the figures leave them out" % missing, file=sys.stderr)

    if args.list is not None:
        wanted = set(args.list.split(","))
        unknown = wanted - set(KINDS)
        if unknown:
            raise SystemExit("reach: unknown kinds %s (kinds: %s)" % (",".join(sorted(unknown)), ",".join(KINDS)))
        for kind, target, signature in found:
            if kind in wanted:
                print("%s\t%s\t%s" % (kind, target, signature))
        return 0

    counts = {k: 0 for k in KINDS}
    for kind, _, _ in found:
        counts[kind] += 1
    tests = counts["tests-linked"] + counts["tests-inline"] + counts["tests-unlinked"]
    print("reach: %d product functions, %d referenced by nothing the client links" % (total, len(found)))
    print("  only tests: %d" % tests)
    for kind in KINDS:
        if kind in ("product", "nothing"):
            print("  %s: %d" % (KIND_TEXT[kind], counts[kind]))
        else:
            print("    %s: %d" % (KIND_TEXT[kind][len("only tests, "):], counts[kind]))

    if not args.check:
        return 0
    entries, problems = read_allow(args.allow)
    used = set()
    unlisted = []
    for kind, target, signature in found:
        if not kind.startswith("tests-"):
            continue
        qualified = strip_params(signature)
        if not is_setter_like(qualified):
            continue
        number = allowed_by(entries, qualified)
        if number is None:
            unlisted.append((kind, target, signature))
        else:
            used.add(number)
    setters = sum(1 for k, _, s in found if k.startswith("tests-") and is_setter_like(strip_params(s)))
    print("reach: %d setters, installers and sources only tests reach; %d on the allow-list (%s)"
          % (setters, setters - len(unlisted), os.path.relpath(args.allow, SOURCE_DIR)))
    for pattern, kind, _, number in entries:
        if number not in used:
            print("reach: note: %s:%d %s is no longer reached only by tests" % (
                os.path.relpath(args.allow, SOURCE_DIR), number, pattern))
    for p in problems:
        print(p)
    if unlisted:
        print("reach: these setters, installers and sources are reached only by tests: wire them where"
              " the client starts, or put them on the allow-list with a reason:")
        for kind, target, signature in unlisted:
            print("  %s\t%s\t%s" % (kind, target, signature))
    return 1 if unlisted or problems else 0


if __name__ == "__main__":
    sys.exit(main())
