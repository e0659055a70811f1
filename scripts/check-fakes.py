#!/usr/bin/env python3
"""Checks that no test program uses a fake and the library it stands in for at once.

    scripts/check-fakes.py --build DIR [--real NAME --marker SYMBOL]

Test programs that script the device wrapper compile tests/comm/core/FakeSdk.cpp,
which defines the wrapper's kv_* functions. In a build with shared libraries the
program's definitions simply win over the wrapper's (the loader takes the first),
so a program may also use other code of the real wrapper without a word; in a
static build (ThreadSanitizer, Release) that code pulls in the archive member
that holds it, with its own kv_* functions, and the link stops at "multiple
definition". This reads the programs of DIR/tests/bin (or DIR itself) that hold
the fake (the symbol --marker, FakeSdk::instance by default) and fails for each
that takes any symbol from the real library (--real, libkv_sdkwrapper.so)
besides those the program defines itself: the functions the fake stands in for.

Exits 1 naming each such program and the symbols it takes, 2 when DIR holds no
program with the fake or no real library, 0 otherwise.
"""
import argparse
import functools
import os
import subprocess
import sys


@functools.lru_cache(maxsize=None)
def symbols(path, *options):
    """The symbol names nm prints of path with the given options (mangled)."""
    out = subprocess.run(["nm", *options, path], capture_output=True, text=True)
    if out.returncode != 0:
        return frozenset()
    names = set()
    for line in out.stdout.splitlines():
        parts = line.split()
        if parts:
            names.add(parts[-1].split("@")[0])
    return frozenset(names)


def loaded_libraries(program):
    """The shared libraries the loader finds for program (paths)."""
    out = subprocess.run(["ldd", program], capture_output=True, text=True)
    libs = []
    for line in out.stdout.splitlines():
        parts = line.split("=>")
        if len(parts) == 2:
            path = parts[1].strip().split(" (")[0].strip()
            if path.startswith("/"):
                libs.append(os.path.realpath(path))
    return libs


def demangle(names):
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True)
    return out.stdout.split("\n") if out.returncode == 0 else list(names)


def is_program(path):
    try:
        with open(path, "rb") as f:
            return f.read(4) == b"\x7fELF" and os.access(path, os.X_OK) and not path.endswith(".so")
    except OSError:
        return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--real", default="libkv_sdkwrapper.so")
    parser.add_argument("--marker", default="_ZN7FakeSdk8instanceEv")
    args = parser.parse_args()

    folder = os.path.join(args.build, "tests", "bin")
    if not os.path.isdir(folder):
        folder = args.build
    programs = sorted(os.path.join(folder, n) for n in os.listdir(folder))
    programs = [p for p in programs if is_program(p)]

    checked = 0
    failed = 0
    for program in programs:
        own = symbols(program, "--defined-only")
        if args.marker not in own:
            continue
        libs = loaded_libraries(program)
        real = [lib for lib in libs if os.path.basename(lib).split(".so")[0] == args.real.split(".so")[0]]
        if not real:
            continue
        checked += 1
        real_defined = symbols(real[0], "-D", "--defined-only")
        wanted = set(symbols(program, "-D", "--undefined-only"))
        for lib in libs:
            if lib not in real:
                wanted |= symbols(lib, "-D", "--undefined-only")
        taken = sorted((wanted & real_defined) - own)
        if taken:
            failed += 1
            print(f"{os.path.basename(program)}: holds the fake and takes {len(taken)} symbol(s) "
                  f"from {os.path.basename(real[0])}:")
            for name in demangle(taken)[:20]:
                if name:
                    print(f"    {name}")
    if checked == 0:
        print(f"check-fakes: no program in {folder} holds the fake and loads {args.real}")
        return 2
    print(f"check-fakes: {checked} program(s) with the fake, {failed} taking the real library's code")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
