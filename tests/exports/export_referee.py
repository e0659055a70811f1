#!/usr/bin/env python3
"""Opens an export of the client as the tools others use open it, and says
what those tools meet that they should not.

export_referee.py PATH [--by-content] [--sections]

A name ending in ".csv" is read with Python's csv module (UTF-8, a BOM
allowed); any other is opened with openpyxl by its name, as a spreadsheet
opens it, or with --by-content from a file object (for a workbook the client
names ".xls" for installations that read it so); --sections: a CSV report
of sections whose lines have fields of their own (the device report), not
one table. Prints one JSON object:

  {"sheets": {title: [[cell, ...], ...]}, "problems": [text, ...]}

Cells are texts, numbers (int or float) or null. The problems:
- a CSV row with another number of fields than the header (a trailing comma,
  a field cut in two),
- a CSV field that a spreadsheet runs as a formula (it starts with "=",
  "+", "-" or "@"),
- a workbook cell that is a formula, the one a spreadsheet runs (a text
  cell, shared or inline, is text to it whatever it starts with),
- a workbook number that a spreadsheet, which keeps every number as a
  double, cannot hold exactly (beyond 2^53).
"""
import csv
import json
import sys

FORMULA_STARTS = ("=", "+", "-", "@")
EXACT = 2 ** 53


def read_csv(path, sections, problems):
    with open(path, newline="", encoding="utf-8-sig") as f:
        rows = list(csv.reader(f))
    if rows and not sections:
        width = len(rows[0])
        for n, row in enumerate(rows[1:], 2):
            if len(row) != width:
                problems.append("line %d has %d fields, the header %d" % (n, len(row), width))
    for n, row in enumerate(rows, 1):
        for c, field in enumerate(row, 1):
            if field.startswith(FORMULA_STARTS):
                problems.append("line %d field %d runs as a formula: %r" % (n, c, field))
    return {"csv": rows}


def read_book(path, by_content, problems):
    import openpyxl
    if by_content:
        with open(path, "rb") as f:
            book = openpyxl.load_workbook(f)
    else:
        book = openpyxl.load_workbook(path)
    sheets = {}
    for ws in book.worksheets:
        rows = []
        for row in ws.iter_rows():
            out = []
            for cell in row:
                v = cell.value
                if cell.data_type == "f":
                    problems.append("%s!%s is a formula: %r" % (ws.title, cell.coordinate, v))
                elif isinstance(v, (int, float)) and not isinstance(v, bool) and abs(v) > EXACT:
                    problems.append("%s!%s is beyond what a double holds exactly: %r" % (ws.title, cell.coordinate, v))
                if v is not None and not isinstance(v, (str, int, float)):
                    v = str(v)
                out.append(v)
            rows.append(out)
        sheets[ws.title] = rows
    return sheets


def main():
    path = sys.argv[1]
    by_content = "--by-content" in sys.argv[2:]
    sections = "--sections" in sys.argv[2:]
    problems = []
    try:
        if path.lower().endswith(".csv"):
            sheets = read_csv(path, sections, problems)
        else:
            sheets = read_book(path, by_content, problems)
    except Exception as e:  # the tool refuses the file
        print(json.dumps({"sheets": {}, "problems": ["refused: %s: %s" % (type(e).__name__, e)]}))
        return
    print(json.dumps({"sheets": sheets, "problems": problems}))


if __name__ == "__main__":
    main()
