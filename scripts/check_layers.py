#!/usr/bin/env python3
"""Checks the project's link graph against the layer order of docs/layers.md.

Reads the list of layers (lowest first) from the fenced block that follows the
line "<!-- layers -->" in docs/layers.md, the link edges from CMake's --graphviz
output and each target's folder from CMake's file API (codemodel-v2) of the
same configure. Fails, naming the targets, when

  - the project's own libraries form a link cycle,
  - a target links a library of a higher layer (a folder listed after its own),
  - a folder that holds libraries is missing from the list,
  - the list differs from KV_LAYERS in CMakeLists.txt (the order in which the
    folders are added).

Targets below tests/ and bench/ sit above every layer and are checked for
cycles only.

usage: check_layers.py SOURCE_DIR BUILD_DIR DOT_FILE
"""
import glob
import json
import os
import re
import sys

TOP_FOLDERS = ("tests", "bench")
# Build aids made by the top-level CMake functions (the shared precompiled
# headers): no code of the client, nothing links them.
BUILD_AIDS = re.compile(r"^kv_pch_[a-z]+$")
LAYER_MARK = "<!-- layers -->"


def readme_layers(source_dir):
    """The folder names of the layer block of docs/layers.md, lowest first."""
    path = os.path.join(source_dir, "docs", "layers.md")
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    try:
        start = next(i for i, line in enumerate(lines) if line.strip() == LAYER_MARK)
    except StopIteration:
        raise SystemExit(f"check-layers: docs/layers.md has no line '{LAYER_MARK}' before the list of layers")
    fence = next((i for i in range(start + 1, len(lines)) if lines[i].startswith("```")), None)
    end = next((i for i in range(fence + 1, len(lines)) if lines[i].startswith("```")), None) if fence is not None else None
    if fence is None or end is None:
        raise SystemExit("check-layers: the list of layers in docs/layers.md must be a fenced block after " + LAYER_MARK)
    # A layer's line begins with its folder; indented lines continue its description.
    layers = [line.split()[0] for line in lines[fence + 1:end] if line.strip() and not line[0].isspace()]
    duplicates = sorted({name for name in layers if layers.count(name) > 1})
    if duplicates:
        raise SystemExit("check-layers: docs/layers.md lists these layers twice: " + ", ".join(duplicates))
    return layers


def cmake_layers(source_dir):
    """The folders of set(KV_LAYERS ...) in the top CMakeLists.txt."""
    with open(os.path.join(source_dir, "CMakeLists.txt"), encoding="utf-8") as f:
        text = f.read()
    m = re.search(r"set\(\s*KV_LAYERS\s+([^)]*)\)", text)
    if not m:
        raise SystemExit("check-layers: CMakeLists.txt has no set(KV_LAYERS ...)")
    words = []
    for line in m.group(1).splitlines():
        words += line.split("#", 1)[0].split()
    return words


def target_folders(build_dir):
    """Target name -> (folder below the source dir, target type), from the file API."""
    reply = os.path.join(build_dir, ".cmake", "api", "v1", "reply")
    models = glob.glob(os.path.join(reply, "codemodel-v2-*.json"))
    if not models:
        raise SystemExit(f"check-layers: no codemodel reply in {reply}")
    with open(max(models, key=os.path.getmtime), encoding="utf-8") as f:
        model = json.load(f)
    folders = {}
    for config in model["configurations"]:
        for target in config["targets"]:
            with open(os.path.join(reply, target["jsonFile"]), encoding="utf-8") as f:
                data = json.load(f)
            folders[data["name"]] = (data["paths"]["source"].replace("\\", "/"), data["type"])
    return folders


def interface_folders(source_dir, names):
    """Folder of each INTERFACE library the file API leaves out (CMake before 3.27
    lists none), found by its add_library() call in the tree's CMake files."""
    found = {}
    wanted = set(names)
    for root, dirs, files in os.walk(source_dir):
        dirs[:] = [d for d in dirs if not d.startswith((".", "build"))
                   and not os.path.exists(os.path.join(root, d, "CMakeCache.txt"))]
        for name in files:
            if name != "CMakeLists.txt" and not name.endswith(".cmake"):
                continue
            path = os.path.join(root, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for target in re.findall(r"add_library\(\s*([A-Za-z0-9_.+-]+)\s+INTERFACE\b", text):
                if target in wanted:
                    found[target] = (os.path.relpath(root, source_dir).replace("\\", "/"), "INTERFACE_LIBRARY")
    return found


def graph_edges(dot_file):
    """(from, to) target names of every link edge of the graphviz file, and
    the names drawn as interface libraries."""
    labels = {}
    edges = []
    interfaces = set()
    node = re.compile(r'^\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]*)"\s*,\s*shape\s*=\s*(\w+)')
    edge = re.compile(r'^\s*"(node\d+)"\s*->\s*"(node\d+)"')
    with open(dot_file, encoding="utf-8") as f:
        for line in f:
            m = node.match(line)
            if m:
                labels[m.group(1)] = m.group(2)
                if m.group(3) == "pentagon":
                    interfaces.add(m.group(2))
                continue
            m = edge.match(line)
            if m:
                edges.append((m.group(1), m.group(2)))
    return sorted({(labels[a], labels[b]) for a, b in edges if a in labels and b in labels}), interfaces


def cycles(nodes, edges):
    """Strongly connected components with more than one node, or with a self-link (Tarjan)."""
    succ = {n: [] for n in nodes}
    for a, b in edges:
        succ[a].append(b)
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = [0]

    def visit(v):
        # Iterative, so that a long chain of libraries cannot exhaust Python's stack.
        work = [(v, iter(succ[v]))]
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = counter[0]
                    counter[0] += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(succ[child])))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    w = stack.pop()
                    on_stack.discard(w)
                    component.append(w)
                    if w == node:
                        break
                if len(component) > 1 or node in succ[node]:
                    found.append(sorted(component))

    for n in sorted(nodes):
        if n not in index:
            visit(n)
    return found


def layer_of(folder):
    return folder.split("/", 1)[0] if folder not in ("", ".") else "."


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    source_dir, build_dir, dot_file = argv[1:]
    layers = readme_layers(source_dir)
    rank = {name: i for i, name in enumerate(layers)}
    folders = target_folders(build_dir)
    library_types = {"STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "OBJECT_LIBRARY", "INTERFACE_LIBRARY"}
    edges, interfaces = graph_edges(dot_file)
    folders.update(interface_folders(source_dir, [n for n in interfaces if n not in folders and "::" not in n]))
    folders = {n: v for n, v in folders.items() if not BUILD_AIDS.match(n)}
    own = set(folders)
    links = [(a, b) for a, b in edges if a in own and b in own]
    problems = []

    listed = cmake_layers(source_dir)
    if listed != layers:
        problems.append("the list of layers in docs/layers.md differs from KV_LAYERS in CMakeLists.txt:\n"
                        f"    layers.md:  {' '.join(layers)}\n    KV_LAYERS:  {' '.join(listed)}")

    unlisted = {}
    for name, (folder, kind) in folders.items():
        layer = layer_of(folder)
        if kind in library_types and layer not in rank and layer not in TOP_FOLDERS:
            unlisted.setdefault(layer, []).append(name)
    for layer, names in sorted(unlisted.items()):
        problems.append(f"folder {layer}/ holds {', '.join(sorted(names))} but is not in the list of layers of docs/layers.md")

    libraries = {n for n in own if folders[n][1] in library_types}
    for component in cycles(libraries, [(a, b) for a, b in links if a in libraries and b in libraries]):
        where = ", ".join(f"{n} ({layer_of(folders[n][0])}/)" for n in component)
        problems.append(f"link cycle between {where}")

    for a, b in links:
        la, lb = layer_of(folders[a][0]), layer_of(folders[b][0])
        if la in rank and lb in rank and rank[lb] > rank[la]:
            problems.append(f"{a} ({la}/) links {b} ({lb}/), a higher layer (listed after {la} in docs/layers.md)")
        elif la in rank and lb in TOP_FOLDERS:
            problems.append(f"{a} ({la}/) links {b} ({lb}/), a target of the tests or benchmarks")

    if problems:
        print("check-layers: the link graph does not follow the layers:", file=sys.stderr)
        for p in problems:
            print("  - " + p, file=sys.stderr)
        return 1
    used = [name for name in layers if any(layer_of(f) == name for f, _ in folders.values())]
    print(f"check-layers: {len(libraries)} libraries, {len(links)} links between the project's targets, "
          f"no cycle, every link points down through {len(used)} layers")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
