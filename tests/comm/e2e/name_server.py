#!/usr/bin/env python3
"""A name server for the tests, on 127.0.0.1 port 53 of a private network
namespace: "unknown" answers every question that the name does not exist
(NXDOMAIN), "silent" reads the questions and never answers. Prints "ready"
once it listens."""
import socket
import sys


def question_end(message):
    """The offset just past the first question (its name and the type and
    class that follow it), or None for a message cut short."""
    at = 12
    while at < len(message):
        length = message[at]
        if length == 0:
            return at + 1 + 4 if at + 5 <= len(message) else None
        if length & 0xC0:
            return None
        at += 1 + length
    return None


def main():
    mode = sys.argv[1]
    server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    server.bind(("127.0.0.1", 53))
    print("ready", flush=True)
    while True:
        message, peer = server.recvfrom(4096)
        if mode == "silent" or len(message) < 12:
            continue
        end = question_end(message)
        if end is None:
            continue
        recursion_desired = message[2] & 0x01
        # An answer (QR) with authority (AA), recursion available (RA) and
        # the code "no such name" (3); one question, no records.
        flags = bytes([0x84 | recursion_desired, 0x83])
        reply = message[0:2] + flags + b"\x00\x01" + b"\x00\x00" * 3 + message[12:end]
        server.sendto(reply, peer)


if __name__ == "__main__":
    main()
