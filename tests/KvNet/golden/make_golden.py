#!/usr/bin/python3
"""Golden vectors for the media-port SRP-6 login and the X25519 sealed-message
key derivation, computed from the protocol's formulas with plain Python
integers, hashlib and python3-cryptography only.

    /usr/bin/python3 make_golden.py > golden.txt

Output: one "case.name=HEX" line per value (upper-case hexadecimal).
"""
import hashlib

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric.x25519 import X25519PrivateKey, X25519PublicKey
from cryptography.hazmat.primitives.kdf.hkdf import HKDFExpand

# RFC 5054 appendix A, 1024-bit group.
N = int(
    "EEAF0AB9ADB38DD69C33F80AFA8FC5E86072618775FF3C0B9EA2314C9C256576D674DF7496EA81D3383B4813D692C6E0"
    "E0D5D8E250B98BE48E495C1D6089DAD15DC7D7B46154D6B6CE8EF4AD69B15D4982559B297BCF1885C529F566660E57EC"
    "68EDBC3C05726CC02FD4CBF4976EAA9AFD5138FE8376435B9FC61D2FC0EB06E3", 16)
G = 2
NLEN = 128

# Info texts of the sealed messages: seven-character prefix and a label.
HKDF_PREFIX = b"expand "


def H(data):
    return hashlib.sha1(data).digest()


def pad(x):
    return x.to_bytes(NLEN, "big")


def minimal(x):
    return x.to_bytes((x.bit_length() + 7) // 8, "big")


def num(b):
    return int.from_bytes(b, "big")


def hexu(x):
    """Upper-case hex, two digits per byte from the first non-zero byte."""
    return minimal(x).hex().upper()


def srp_case(name, identity, password, salt_hex, a, b):
    s = int(salt_hex, 16)
    k = num(H(minimal(N) + pad(G)))
    x = num(H(minimal(s) + H(identity + b":" + password)))
    v = pow(G, x, N)
    A = pow(G, a, N)
    B = (k * v + pow(G, b, N)) % N
    u = num(H(pad(A) + pad(B)))
    S = pow((B - k * pow(G, x, N)) % N, a + u * x, N)
    assert S == pow(A * pow(v, u, N) % N, b, N)
    X = bytes(p ^ q for p, q in zip(H(pad(N)), H(minimal(G))))
    M1 = num(H(X + H(identity) + pad(s) + pad(A) + pad(B) + pad(S)))
    M2 = num(H(pad(A) + pad(M1) + pad(S)))
    text = hexu(S)
    key = bytes.fromhex(text)
    iv = bytes.fromhex(text[::-1])
    out = {
        "identity": identity.hex().upper(),
        "password": password.hex().upper(),
        "salt": salt_hex.upper(),
        "a": "%064X" % a,
        "b": "%064X" % b,
        "A": hexu(A),
        "B": hexu(B),
        "M1": hexu(M1),
        "M2": hexu(M2),
        "key": key.hex().upper(),
        "iv": iv.hex().upper(),
    }
    for field, value in out.items():
        print("%s.%s=%s" % (name, field, value))


def x25519_case(name, private_hex, peer_public_hex):
    me = X25519PrivateKey.from_private_bytes(bytes.fromhex(private_hex))
    shared = me.exchange(X25519PublicKey.from_public_bytes(bytes.fromhex(peer_public_hex)))
    key = HKDFExpand(hashes.SHA256(), 32, HKDF_PREFIX + b"key").derive(shared)
    iv = HKDFExpand(hashes.SHA256(), 12, HKDF_PREFIX + b"iv").derive(shared)
    print("%s.shared=%s" % (name, shared.hex().upper()))
    print("%s.key=%s" % (name, key.hex().upper()))
    print("%s.iv=%s" % (name, iv.hex().upper()))


def main():
    # RFC 5054 appendix B inputs.
    srp_case("rfc", b"alice", b"password123", "BEB25379D1A8581EB5A727673A2441EE",
             0x60975527035CF2AD1989806F0407210BC81EDC04E2762A56AFD529DDDA2D4393,
             0xE487CB59D31AC550471E81F00F6928E01DDA08E974A004F49E61F5D105284D20)
    # The identity a client sends (SHA-256 of the user name, upper-case hex)
    # and a salt whose first byte is zero.
    user_identity = hashlib.sha256(b"admin").hexdigest().upper().encode()
    srp_case("device", user_identity, b"Kv#2024pass", "00A1B2C3D4E5F60718293A4B5C6D7E8F",
             0x1F2E3D4C5B6A79880796A5B4C3D2E1F00F1E2D3C4B5A69788796A5B4C3D2E1F0,
             0x0102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F20)
    # RFC 7748 section 6.1 key pairs.
    x25519_case("x25519",
                "77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a",
                "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f")


if __name__ == "__main__":
    main()
