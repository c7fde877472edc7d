#!/usr/bin/env python3
"""Converts Natural Earth's land and country borders into maps/coast_10m.bin, the compact
vector map from which melvo draws the area of a network that the two map pictures do not
show.

Source: the TopoJSON file countries-10m.json of the npm package world-atlas 2.0.2 (Natural
Earth 4.1.0 at 1:10 million, public domain), which holds the objects "land" (one
MultiPolygon) and "countries" (one geometry per country). The file is found at --topojson, or
fetched with `npm pack world-atlas@2.0.2` into a scratch folder when npm is available.

What the file keeps: every ring of the land (outer coasts, and the holes of lakes and inland
seas that Natural Earth cuts out of the land), and every arc that two different countries
share (the land borders). Longitudes are made continuous along each ring and line (a step
across the 180th meridian becomes a step of a few hundredths of a degree, the point beyond
180 written as, say, 180.1 E), and a ring that goes round the South Pole is closed along it.
Points stay on TopoJSON's quantization grid (1e5 steps across the
world in each direction); the program turns a grid point into degrees with the transform
stored in the header.

Format (all integers are unsigned LEB128 varints; "zigzag" maps a signed delta d to
2d for d >= 0 and -2d-1 for d < 0):

    8 bytes   "MELVOCST"
    varint    format version, 1
    4 float64 little-endian: lon scale, lon offset, lat scale, lat offset
              (lon = qx * scale + offset, lat = qy * scale + offset, degrees)
    varint    number of land rings, then each ring:
                varint number of points (at least 2), then per point zigzag(qx - qx_prev),
                zigzag(qy - qy_prev), the first point against (0, 0); a ring ends on its
                first point
    varint    number of border lines, each as a ring is (but open)
    4 bytes   "END!"

The output is the same byte for byte on every run with the same input.

Usage: scripts/make_coast.py [--out maps/coast_10m.bin] [--topojson countries-10m.json]
"""

import argparse
import glob
import json
import os
import shutil
import struct
import subprocess
import sys
import tarfile
import tempfile

WORLD_ATLAS = "world-atlas@2.0.2"
TOPOJSON_NAME = "countries-10m.json"
MAGIC = b"MELVOCST"
VERSION = 1


def fetch_topojson(scratch):
    """countries-10m.json from the world-atlas package, packed by npm into scratch."""
    if shutil.which("npm") is None:
        sys.exit(f"{TOPOJSON_NAME} not given and npm not found (npm pack {WORLD_ATLAS})")
    subprocess.run(["npm", "pack", WORLD_ATLAS], cwd=scratch, check=True,
                   stdout=subprocess.DEVNULL)
    tgz = glob.glob(os.path.join(scratch, "world-atlas-*.tgz"))[0]
    with tarfile.open(tgz) as t:
        t.extract(f"package/{TOPOJSON_NAME}", scratch)
    return os.path.join(scratch, "package", TOPOJSON_NAME)


def absolute_arcs(topo):
    """The arcs with absolute grid positions (TopoJSON stores deltas)."""
    out = []
    for arc in topo["arcs"]:
        x = y = 0
        pts = []
        for dx, dy in arc:
            x += dx
            y += dy
            pts.append((x, y))
        out.append(pts)
    return out


def ring_points(ring, arcs):
    """A ring's points from its arc indices (~i: arc i reversed), shared ends once."""
    pts = []
    for i in ring:
        a = arcs[i] if i >= 0 else arcs[~i][::-1]
        pts.extend(a if not pts else a[1:])
    return pts


def unwrapped(pts, turn):
    """The points with longitudes made continuous: TopoJSON lets a ring step across the 180th
    meridian (from 179.8 E to 180 W), which a flat map would draw as a line around the world.
    turn is 360 degrees in grid steps."""
    out = [pts[0]]
    shift = 0
    for (x0, _), (x, y) in zip(pts, pts[1:]):
        if x - x0 > turn // 2:
            shift -= turn
        elif x0 - x > turn // 2:
            shift += turn
        out.append((x + shift, y))
    return out


def closed_round_the_pole(pts, turn, pole_qy):
    """A ring that goes once round a pole (Antarctica) ends a turn away from its start; it is
    closed along the pole's parallel, so that its inside is the land."""
    if pts[-1][0] == pts[0][0]:
        return pts
    assert abs(pts[-1][0] - pts[0][0]) == turn, "a ring goes round the pole more than once"
    return pts + [(pts[-1][0], pole_qy), (pts[0][0], pole_qy), pts[0]]


def polygons_of(geometry):
    if geometry["type"] == "Polygon":
        return [geometry["arcs"]]
    if geometry["type"] == "MultiPolygon":
        return geometry["arcs"]
    return []


def land_rings(topo, arcs, turn, pole_qy):
    rings = []
    for g in topo["objects"]["land"]["geometries"]:
        for polygon in polygons_of(g):
            for ring in polygon:
                pts = ring_points(ring, arcs)
                if len(pts) >= 2:
                    south = sum(y for _, y in pts) / len(pts) < pole_qy["equator"]
                    qy = pole_qy["south" if south else "north"]
                    rings.append(closed_round_the_pole(unwrapped(pts, turn), turn, qy))
    return rings


def border_lines(topo, arcs, turn):
    """Arcs that two different countries use: the borders on land."""
    users = {}
    for n, g in enumerate(topo["objects"]["countries"]["geometries"]):
        for polygon in polygons_of(g):
            for ring in polygon:
                for i in ring:
                    users.setdefault(i if i >= 0 else ~i, set()).add(n)
    return [unwrapped(arcs[i], turn) for i in sorted(users)
            if len(users[i]) >= 2 and len(arcs[i]) >= 2]


def varint(v):
    assert v >= 0
    out = bytearray()
    while True:
        b = v & 0x7F
        v >>= 7
        if v:
            out.append(b | 0x80)
        else:
            out.append(b)
            return bytes(out)


def zigzag(d):
    return 2 * d if d >= 0 else -2 * d - 1


def encode_lines(lines):
    out = bytearray(varint(len(lines)))
    for pts in lines:
        out += varint(len(pts))
        px = py = 0
        for x, y in pts:
            out += varint(zigzag(x - px)) + varint(zigzag(y - py))
            px, py = x, y
    return bytes(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "maps", "coast_10m.bin"))
    parser.add_argument("--topojson", default=os.environ.get("WORLD_ATLAS_TOPOJSON"))
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as scratch:
        path = args.topojson or fetch_topojson(scratch)
        with open(path, encoding="utf-8") as f:
            topo = json.load(f)
    (sx, sy), (tx, ty) = topo["transform"]["scale"], topo["transform"]["translate"]
    arcs = absolute_arcs(topo)
    # 360 degrees of longitude in grid steps (the grid spans the world with both ends on it).
    turn = round(360.0 / sx)
    assert abs(turn * sx - 360.0) < 1e-9, "the grid does not divide the world"
    pole_qy = {"south": round((-90.0 - ty) / sy), "north": round((90.0 - ty) / sy),
               "equator": (0.0 - ty) / sy}
    land = land_rings(topo, arcs, turn, pole_qy)
    borders = border_lines(topo, arcs, turn)
    data = (MAGIC + varint(VERSION) + struct.pack("<4d", sx, tx, sy, ty) + encode_lines(land) +
            encode_lines(borders) + b"END!")
    with open(args.out, "wb") as f:
        f.write(data)
    print(f"{args.out}: {len(land)} land rings ({sum(map(len, land))} points), "
          f"{len(borders)} border lines ({sum(map(len, borders))} points), {len(data)} bytes")


if __name__ == "__main__":
    main()
