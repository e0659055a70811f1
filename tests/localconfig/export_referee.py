#!/usr/bin/env python3
"""Referee of the client database export file, written from its format.

  open <file> <password>   prints the header text of the sealed first line
  seal <file> <password> <header>   writes a first line sealing the header
"""
import base64
import os
import sys

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.pbkdf2 import PBKDF2HMAC

ITERATIONS = 10096
ALPHABET = b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"


def key_of(password, salt):
    kdf = PBKDF2HMAC(algorithm=hashes.SHA256(), length=32, salt=salt, iterations=ITERATIONS)
    return kdf.derive(password.encode("utf-8"))


def open_file(path, password):
    with open(path, "rb") as f:
        line = f.readline().rstrip(b"\n")
    raw = base64.b64decode(line, validate=True)
    salt, rest = raw[:32], raw[32:]
    ciphertext, iv, tag = rest[:-28], rest[-28:-16], rest[-16:]
    assert all(c in ALPHABET for c in salt), "salt outside the alphabet"
    assert all(c in ALPHABET for c in iv), "IV outside the alphabet"
    plain = AESGCM(key_of(password, salt)).decrypt(iv, ciphertext + tag, None)
    sys.stdout.write(plain.decode("utf-8"))


def seal_file(path, password, header):
    salt = bytes(ALPHABET[b % 62] for b in os.urandom(32))
    iv = bytes(ALPHABET[b % 62] for b in os.urandom(12))
    sealed = AESGCM(key_of(password, salt)).encrypt(iv, header.encode("utf-8"), None)
    ciphertext, tag = sealed[:-16], sealed[-16:]
    with open(path, "wb") as f:
        f.write(base64.b64encode(salt + ciphertext + iv + tag) + b"\n")


if __name__ == "__main__":
    if sys.argv[1] == "open":
        open_file(sys.argv[2], sys.argv[3])
    else:
        seal_file(sys.argv[2], sys.argv[3], sys.argv[4])
