#!/usr/bin/env python3
"""Writes a language file from a string table.

The table is UTF-8 text, one string per line: the numeric id, a tab, the text.
Blank lines and lines starting with '#' are ignored. In a text, the escapes
\\n, \\t and \\\\ stand for a newline, a tab and a backslash.

The language file holds one <string> element per id, in id order, because a
string's id is its position in the file. Ids without a text get a stand-in.
"""
import argparse
import sys
from xml.sax.saxutils import escape


def unescape(text):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            out.append({"n": "\n", "t": "\t", "\\": "\\"}.get(n, "\\" + n))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def read_table(path, count):
    texts = {}
    errors = []
    with open(path, encoding="utf-8") as f:
        for lineno, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            if "\t" not in line:
                errors.append(f"{path}:{lineno}: expected '<id><TAB><text>'")
                continue
            sid, text = line.split("\t", 1)
            try:
                n = int(sid)
            except ValueError:
                errors.append(f"{path}:{lineno}: id '{sid}' is not a number")
                continue
            if not 0 <= n < count:
                errors.append(f"{path}:{lineno}: id {n} outside 0..{count - 1}")
                continue
            if n in texts:
                errors.append(f"{path}:{lineno}: id {n} appears twice")
                continue
            text = unescape(text)
            if not text.strip():
                errors.append(f"{path}:{lineno}: id {n} has an empty text")
                continue
            texts[n] = text
    return texts, errors


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--table", required=True)
    ap.add_argument("--count", type=int, required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()

    texts, errors = read_table(args.table, args.count)
    if errors:
        for e in errors:
            print(e, file=sys.stderr)
        return 1

    used = set(texts.values())
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<language code=\"ENU\">"]
    for n in range(args.count):
        text = texts.get(n)
        if text is None:
            text = f"[{n}]"
            if text in used:
                print(f"stand-in {text!r} collides with a written text", file=sys.stderr)
                return 1
        lines.append(f"  <string>{escape(text)}</string>")
    lines.append("</language>")

    import os
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    tmp = args.out + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(tmp, args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
