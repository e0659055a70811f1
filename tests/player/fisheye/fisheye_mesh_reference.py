#!/usr/bin/env python3
"""Reference fisheye meshes, computed from their formulas in double precision.

Writes into the folder given as the only argument:
  sphere.f32, footprint.f32, rect.f32    vertices: Map (x, y, z), Postion (x, y, z)
  grid.u16, bands.u16, rect.u16, quad.u16 indices
all little-endian. Only the standard library is used.
"""
import math
import os
import struct
import sys

SIDE = 101
PI = 3.1415925  # the value the meshes are defined with


def centred(k):
    return (k - 50) * 2 / 100.0


def sphere():
    out = []
    for i in range(SIDE):
        for j in range(SIDE):
            alpha = (i / 100.0) * (PI / 2) * 5 / 6
            beta = centred(j) * PI
            out += [math.sin(alpha) * math.sin(beta) / 0.966,
                    math.sin(alpha) * math.cos(beta) / 0.966,
                    math.cos(alpha), alpha, beta, 0.0]
    return out


def footprint():
    out = []
    for i in range(SIDE):
        for j in range(SIDE):
            u = centred(i) / 2
            v = centred(j) / 2
            r = math.hypot(u, v)
            theta = math.atan2(r, 1.0)
            phi = math.atan2(v, u)
            out += [v, u, 0.0,
                    math.sin(theta) * math.cos(phi), math.sin(theta) * math.sin(phi), math.cos(theta)]
    return out


def rect():
    out = []
    for x, y in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
        out += [x, y, 0, x, y, 0]
    return out


def grid_indices():
    out = []
    for i in range(100):
        for j in range(100):
            v = i * SIDE + j
            out += [v, v + 101, v + 102, v, v + 102, v + 1]
    return out


def band_indices():
    out = []
    for t in (1, 2, 6, 8):
        for j in range(100):
            v = j
            out += [v, v + 101 * t, v + 101 * t + 1, v, v + 101 * t + 1, v + 1]
        base = (100 - t) * 101
        for j in range(100):
            v = base + j
            out += [v, v + 101 * t, v + 101 * t + 1, v, v + 101 * t + 1, v + 1]
        for i in range(100):
            v = 101 * i
            out += [v, v + 101, v + 101 + t, v, v + 101 + t, v + t]
        for i in range(100):
            a = 101 * i + 100 - t
            b = 101 * i + 201
            out += [a, a + 101, b, a, b, 101 * i + 100]
    return out


def write(folder, name, fmt, values):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(struct.pack("<%d%s" % (len(values), fmt), *values))


def main():
    if len(sys.argv) != 2 or not os.path.isdir(sys.argv[1]):
        sys.stderr.write("usage: fisheye_mesh_reference.py <existing folder>\n")
        return 2
    folder = sys.argv[1]
    write(folder, "sphere.f32", "f", sphere())
    write(folder, "footprint.f32", "f", footprint())
    write(folder, "rect.f32", "f", rect())
    write(folder, "grid.u16", "H", grid_indices())
    write(folder, "bands.u16", "H", band_indices())
    write(folder, "rect.u16", "H", [0, 1, 2, 3])
    write(folder, "quad.u16", "H", [0, 1, 2, 2, 3, 0])
    return 0


if __name__ == "__main__":
    sys.exit(main())
