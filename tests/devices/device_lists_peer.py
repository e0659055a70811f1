#!/usr/bin/env python3
"""Independent readers and writers of device list files for the tests.

read-xlsx PATH            print every sheet's cells as JSON (openpyxl, file object)
read-xlsx-by-name PATH    the same, the file opened by its name as a spreadsheet does
resave-xlsx PATH          save a workbook again as a spreadsheet does: every number a double
write-xlsx PATH           write a workbook fixture with openpyxl
write-sheets PATH         write the sheets read from stdin as JSON with openpyxl:
                          [[name, [[row, [cell of column 1, ...]], ...]], ...], a null cell left out
seal-json PATH PASSWORD   seal the JSON document read from stdin as a device list file
open-json PATH PASSWORD   print the opened device list document of a file
read-csv PATH             print the rows of a CSV file as JSON (csv module)
"""
import base64
import csv
import json
import os
import sys


def sheets_of(book):
    return {ws.title: [[c for c in row] for row in ws.iter_rows(values_only=True)] for ws in book.worksheets}


def read_xlsx(path):
    import openpyxl
    with open(path, "rb") as f:  # a file object: the name may end in ".xls"
        print(json.dumps(sheets_of(openpyxl.load_workbook(f)), default=str))


def read_xlsx_by_name(path):
    import openpyxl
    print(json.dumps(sheets_of(openpyxl.load_workbook(path)), default=str))


def resave_xlsx(path):
    import openpyxl
    book = openpyxl.load_workbook(path)
    for ws in book.worksheets:
        for row in ws.iter_rows():
            for c in row:
                if isinstance(c.value, int) and not isinstance(c.value, bool):
                    c.value = float(c.value)
    book.save(path)


def write_xlsx(path):
    import openpyxl
    book = openpyxl.Workbook()
    dev = book.active
    dev.title = "Devices"
    heads = ["AgreementType", "IP", "nID", "DeviceName", "P2PID", "Protocol", "MediaPort", "ChannelNum",
             "DevType", "m_nLoginType", "DeviceType", "GroupID", "encode", "UserName", "Password"]
    for c, h in enumerate(heads, 1):
        dev.cell(row=1, column=c, value=h)
    # Row 2 left empty (sparse rows), the device on row 3; P2PID never written.
    row = {1: "Private", 2: "127.0.0.9", 3: 12345678901234567, 4: "Sparse", 6: 0, 7: 9000, 8: 2,
           9: 0, 10: 0, 12: 10000000000000000, 13: 1, 14: os.environ.get("KV_USER_CODE", ""),
           15: os.environ.get("KV_PASSWORD_CODE", "")}
    for c, v in row.items():
        dev.cell(row=3, column=c, value=v)
    grp = book.create_sheet("Groups")
    for c, h in enumerate(["GroupName", "ParentID", "ID"], 1):
        grp.cell(row=1, column=c, value=h)
    grp.cell(row=2, column=1, value="Sparse")
    grp.cell(row=2, column=2, value=1)
    grp.cell(row=2, column=3, value=10000000000000000)
    ch = book.create_sheet("Channels")
    # No header row: the used range starts on row 2 and holds three channels.
    for i in range(3):
        for c, v in enumerate([0, 12345678901234567, str(900 + i), "10000000000000000", "C%d" % (i + 1), i], 1):
            ch.cell(row=2 + i, column=c, value=v)
    book.save(path)


def write_sheets(path):
    import openpyxl
    book = openpyxl.Workbook()
    book.remove(book.active)
    for name, rows in json.load(sys.stdin):
        ws = book.create_sheet(name)
        for r, cells in rows:
            for c, v in enumerate(cells, 1):
                if v is not None:
                    ws.cell(row=r, column=c, value=v)
    book.save(path)


def derive(password, salt):
    from cryptography.hazmat.primitives import hashes
    from cryptography.hazmat.primitives.kdf.pbkdf2 import PBKDF2HMAC
    return PBKDF2HMAC(algorithm=hashes.SHA256(), length=32, salt=salt, iterations=10096).derive(
        password.encode())


def seal_json(path, password):
    import secrets
    import string
    from cryptography.hazmat.primitives.ciphers.aead import AESGCM
    alphabet = string.ascii_letters + string.digits
    salt = "".join(secrets.choice(alphabet) for _ in range(32)).encode()
    iv = "".join(secrets.choice(alphabet) for _ in range(12)).encode()
    plain = sys.stdin.buffer.read()
    sealed = AESGCM(derive(password, salt)).encrypt(iv, plain, None)  # ciphertext + tag
    body = salt + sealed[:-16] + iv + sealed[-16:]
    with open(path, "w", encoding="utf-8") as f:
        json.dump({"auth": {"version": "v1.0"}, "data": base64.b64encode(body).decode()}, f, indent=4)


def open_json(path, password):
    from cryptography.hazmat.primitives.ciphers.aead import AESGCM
    with open(path, encoding="utf-8") as f:
        body = base64.b64decode(json.load(f)["data"])
    salt, rest = body[:32], body[32:]
    ct, iv, tag = rest[:-28], rest[-28:-16], rest[-16:]
    plain = AESGCM(derive(password, salt)).decrypt(iv, ct + tag, None)
    ok = all(chr(b).isalnum() for b in salt + iv)
    print(json.dumps({"salt_iv_alnum": ok, "document": json.loads(plain)}))


def read_csv(path):
    with open(path, newline="", encoding="utf-8") as f:
        print(json.dumps(list(csv.reader(f))))


if __name__ == "__main__":
    cmd = sys.argv[1]
    if cmd == "read-xlsx":
        read_xlsx(sys.argv[2])
    elif cmd == "read-xlsx-by-name":
        read_xlsx_by_name(sys.argv[2])
    elif cmd == "resave-xlsx":
        resave_xlsx(sys.argv[2])
    elif cmd == "write-xlsx":
        write_xlsx(sys.argv[2])
    elif cmd == "write-sheets":
        write_sheets(sys.argv[2])
    elif cmd == "seal-json":
        seal_json(sys.argv[2], sys.argv[3])
    elif cmd == "open-json":
        open_json(sys.argv[2], sys.argv[3])
    elif cmd == "read-csv":
        read_csv(sys.argv[2])
    else:
        sys.exit("unknown command " + cmd)
