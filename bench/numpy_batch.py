#!/usr/bin/python3
"""The default batch of "1. N scans" vectorised with numpy, for comparison with melvo-fit.

The same algorithm as melvo's XY scan: a grid of 11 azimuths x 11 x 11 mirror points at the
search height; at each point the elevation that makes it specular for the reference pair,
the feet of every station on that trail, each pair's specular position, and the residual
sum((t/T - (q - q1)/L)^2); the first point of the smallest residual re-centres the grid and
the steps shrink by 0.9, each accepted value going through the fields' fixed formats
("%8.3f", "%8.5f", "%15.7e") as the program carries them from scan to scan. Every point of a
scan is one numpy operation; the scans follow each other.

Input: the SRcomb.txt that melvo-fit writes (--workdir DIR), the seed azimuth and the search
height melvo-fit reports ("seed phi ... deg; search height ... km").

  /usr/bin/python3 bench/numpy_batch.py DIR/SRcomb.txt --phi -99.6 --height 80 [--repeat 20]

Prints the best point after the batch and the time of one batch (the median of --repeat
runs, without reading the file and starting Python).
"""

import argparse
import statistics
import sys
import time

import numpy as np

DEG = np.pi / 180.0


def read_combinations(path):
    """The combinations in echo-time order (a stable sort), times from the first."""
    rows = []
    with open(path, encoding="ascii", errors="replace") as f:
        next(f)
        for line in f:
            p = line.split()
            if len(p) < 8:
                continue
            rows.append((int(p[1]), int(p[2]), float(p[3]), float(p[4]), float(p[5]),
                         float(p[6]), float(p[7])))
    rows.sort(key=lambda r: r[6])
    t0 = rows[0][6]
    return [(s, o, sx, sy, ox, oy, t - t0) for (s, o, sx, sy, ox, oy, t) in rows]


class Model:
    def __init__(self, combs):
        src, obs = {}, {}
        for s, o, sx, sy, ox, oy, _ in combs:
            src.setdefault(s, (sx, sy))
            obs.setdefault(o, (ox, oy))
        self.src_slot = {k: i for i, k in enumerate(src)}
        self.obs_slot = {k: i for i, k in enumerate(obs)}
        self.sx = np.array([v[0] for v in src.values()])
        self.sy = np.array([v[1] for v in src.values()])
        self.ox = np.array([v[0] for v in obs.values()])
        self.oy = np.array([v[1] for v in obs.values()])
        self.item_src = np.array([self.src_slot[c[0]] for c in combs])
        self.item_obs = np.array([self.obs_slot[c[1]] for c in combs])
        self.t = np.array([c[6] for c in combs])
        ref = combs[0]
        self.S1 = (ref[2], ref[3])
        self.O1 = (ref[4], ref[5])


def feet(px, py, x, y, z, ctcp, ctsp, st):
    """Along-trail position and distance of ground stations (columns) from the trails
    through the points (rows)."""
    t = (px[None, :] - x[:, None]) * ctcp[:, None] + (py[None, :] - y[:, None]) * ctsp[:, None] \
        + z[:, None] * st[:, None]
    hx = x[:, None] + t * ctcp[:, None]
    hy = y[:, None] + t * ctsp[:, None]
    hz = z[:, None] - t * st[:, None]
    d = np.sqrt((px[None, :] - hx) ** 2 + (py[None, :] - hy) ** 2 + hz ** 2)
    return t, d


def residuals(m, phi, x, y, z):
    """Residual, elevation and speed at every point (NaN residual: none there)."""
    cp, sp = np.cos(phi * DEG), np.sin(phi * DEG)
    dS = np.sqrt((m.S1[0] - x) ** 2 + (m.S1[1] - y) ** 2 + z ** 2)
    dR = np.sqrt((m.O1[0] - x) ** 2 + (m.O1[1] - y) ** 2 + z ** 2)
    den = (dS + dR) * z
    num = cp * ((x - m.S1[0]) * dR + (x - m.O1[0]) * dS) + \
        sp * ((y - m.S1[1]) * dR + (y - m.O1[1]) * dS)
    with np.errstate(divide="ignore", invalid="ignore"):
        theta = np.arctan(num / den) / DEG
    valid = (den > 0) & (theta >= 0)
    ct, st = np.cos(theta * DEG), np.sin(theta * DEG)
    ctcp, ctsp = ct * cp, ct * sp
    tS, dSf = feet(m.sx, m.sy, x, y, z, ctcp, ctsp, st)
    tO, dOf = feet(m.ox, m.oy, x, y, z, ctcp, ctsp, st)
    a, b = m.item_src, m.item_obs
    ts, ds, to, do = tS[:, a], dSf[:, a], tO[:, b], dOf[:, b]
    total = ds + do
    ok = total > 0
    with np.errstate(divide="ignore", invalid="ignore"):
        q = np.where(ok, ts + (to - ts) * ds / total, 0.0)
    q1 = q[:, :1]
    T = np.where(ok, np.abs(m.t)[None, :], 0.0).sum(axis=1)
    L = np.where(ok, np.abs(q - q1), 0.0).sum(axis=1)
    T = np.where(T > 0, T, 1.0)
    L = np.where(L > 0, L, 1.0)
    r = m.t[None, :] / T[:, None] - (q - q1) / L[:, None]
    Z = np.where(ok, r * r, 0.0).sum(axis=1)
    return np.where(valid, Z, np.nan), theta, L / T


def fixed(v, fmt):
    return float(fmt % v)


def batch(m, phi0, height, scans):
    f = {"x": 0.0, "y": 0.0, "z": float(height), "phi": float(phi0), "dxy": 2.0, "dz": 10.0,
         "dphi": 10.0, "prev": 1.0}
    show, factor, margin = 1.0, 0.9, 0.00001
    n = np.arange(-5, 6, dtype=float)
    best = None
    for _ in range(scans):
        # azimuth, x, y in the scan's order (one height)
        P, X, Y = np.meshgrid(n * f["dphi"] + f["phi"], n * f["dxy"] + f["x"],
                              n * f["dxy"] + f["y"], indexing="ij")
        P, X, Y = P.ravel(), X.ravel(), Y.ravel()
        Z = np.full_like(X, f["z"])
        zansa, theta, vel = residuals(m, P, X, Y, Z)
        listed = np.where(zansa <= show, zansa, np.inf)
        k = int(np.argmin(listed))  # the first of the smallest
        if not np.isfinite(listed[k]):
            continue
        zmin = zansa[k]
        phi = P[k]
        if phi < -180:
            phi += 360
        elif phi >= 180:
            phi -= 360
        best = (X[k], Y[k], Z[k], phi, theta[k], zmin, vel[k])
        if f["prev"] + margin >= zmin:
            f["x"], f["y"], f["z"] = (fixed(v, "%8.3f") for v in (X[k], Y[k], Z[k]))
            f["phi"] = fixed(phi, "%8.3f")
            f["prev"] = fixed(zmin, "%15.7e")
            f["dxy"], f["dz"], f["dphi"] = (fixed(v * factor, "%8.5f")
                                            for v in (f["dxy"], f["dz"], f["dphi"]))
    return best


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("srcomb")
    ap.add_argument("--phi", type=float, required=True)
    ap.add_argument("--height", type=float, default=80.0)
    ap.add_argument("--scans", type=int, default=200)
    ap.add_argument("--repeat", type=int, default=1)
    a = ap.parse_args()
    m = Model(read_combinations(a.srcomb))
    times = []
    for _ in range(max(1, a.repeat)):
        start = time.perf_counter()
        best = batch(m, a.phi, a.height, a.scans)
        times.append(time.perf_counter() - start)
    if best is None:
        print("no point within the listing threshold")
        return 1
    x, y, z, phi, theta, zmin, vel = best
    print("%8.3f %8.3f %8.3f %8.3f %8.3f %15.7e %8.2f" % (x, y, z, phi, theta, zmin, vel))
    print("numpy batch of %d scans: %.2f ms (median of %d)" %
          (a.scans, 1000 * statistics.median(times), len(times)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
