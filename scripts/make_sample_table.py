#!/usr/bin/env python3
"""Makes the sample echo table samples/echo_20060801_2108_23.tbl for the sample stations.

A meteor is taken to move along a straight trail at constant speed. For every source-observer
pair the specular point is found numerically: the point of the trail where the path
source -> trail point -> observer is shortest (a golden-section search along the trail; the
path length is convex in the trail position, so the search finds the one minimum). A pair hears
the meteor only where its specular point lies on the ionised part of the trail (heights
72..96 km) and within 600 km of both stations over the ground. The echo time of a heard pair is
its position along the trail divided by the speed, counted from the earliest heard pair (the
reference echo), plus the event's time offset in seconds of the minute.

The frame is the program's: x km east and y km north of the first source (FUKUI), z km up;
directions counter-clockwise from east, dips positive downward, a degree of latitude
6378 km * pi / 180.

True trail of the table written by the defaults (mirror point = specular point of the
reference pair FUKUI-UTSUNOMIYA, which echoes at 23.400 s):
    M = (31.518, -32.289, 94.605) km, phi = 240.0 deg, theta = 35.0 deg, V = 40.0 km/s
    (M lies 45.1 km from FUKUI; the meteor comes from the east-north-east, heading 240 deg.)
    16 echoes: FUKUI 8, TSUKUBA 1, HAMAMATSU 7; the last one 0.983 s after the reference.

Usage: python3 scripts/make_sample_table.py [--out samples/echo_20060801_2108_23.tbl]
Standard library only.
"""

import argparse
import math
import os

KM_PER_DEGREE = 6378.0 * math.pi / 180.0

# The event: date and time of the table header; the reference echo's time in seconds.
EVENT = (2006, 8, 1, 21, 8, 23)
TIME_OFFSET_SEC = 23.400

# A point on the trail and its direction; the mirror point is where the reference pair's
# specular point falls on this line.
TRAIL_POINT_KM = (31.8, -31.8, 95.0)
PHI_DEG = 240.0
THETA_DEG = 35.0
SPEED_KM_S = 40.0

# Where an echo is heard.
IONISED_TOP_KM = 96.0
IONISED_BOTTOM_KM = 72.0
MAX_GROUND_DISTANCE_KM = 600.0


def read_stations(path):
    """(name, lon, lat) per line after the header, up to the STOP line."""
    stations = []
    with open(path, encoding="ascii") as f:
        lines = f.read().splitlines()[1:]
    for line in lines:
        parts = line.split(None, 2)
        if len(parts) < 3 or parts[2].strip().upper() == "STOP":
            break
        stations.append((parts[2].strip().upper(), float(parts[0]), float(parts[1])))
    return stations


def to_km(lon, lat, lon0, lat0):
    """km east and north of the origin, z = 0."""
    return (math.cos(math.radians(lat0)) * math.radians(lon - lon0) * 6378.0,
            math.radians(lat - lat0) * 6378.0, 0.0)


def dist(a, b):
    return math.sqrt(sum((p - q) ** 2 for p, q in zip(a, b)))


def point_at(origin, unit, s):
    return tuple(origin[k] + s * unit[k] for k in range(3))


def specular_position(origin, unit, src, obs, half_span_km=5000.0):
    """Trail position s (km from origin along unit) with the shortest path src -> P(s) -> obs."""
    def path(s):
        p = point_at(origin, unit, s)
        return dist(p, src) + dist(p, obs)

    ratio = (math.sqrt(5.0) - 1.0) / 2.0
    lo, hi = -half_span_km, half_span_km
    a = hi - ratio * (hi - lo)
    b = lo + ratio * (hi - lo)
    fa, fb = path(a), path(b)
    while hi - lo > 1e-9:
        if fa < fb:
            hi, b, fb = b, a, fa
            a = hi - ratio * (hi - lo)
            fa = path(a)
        else:
            lo, a, fa = a, b, fb
            b = lo + ratio * (hi - lo)
            fb = path(b)
    return 0.5 * (lo + hi)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    samples = os.path.join(here, "..", "samples")
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sources", default=os.path.join(samples, "source200608.txt"))
    parser.add_argument("--observers", default=os.path.join(samples, "observer200608.txt"))
    parser.add_argument("--out", default=os.path.join(samples, "echo_%04d%02d%02d_%02d%02d_%02d.tbl"
                                                      % EVENT))
    args = parser.parse_args()

    sources = read_stations(args.sources)
    observers = read_stations(args.observers)
    lon0, lat0 = sources[0][1], sources[0][2]
    src_km = [to_km(lon, lat, lon0, lat0) for _, lon, lat in sources]
    obs_km = [to_km(lon, lat, lon0, lat0) for _, lon, lat in observers]

    phi, theta = math.radians(PHI_DEG), math.radians(THETA_DEG)
    unit = (math.cos(theta) * math.cos(phi), math.cos(theta) * math.sin(phi), -math.sin(theta))

    heard = {}
    for i, s in enumerate(src_km):
        for j, o in enumerate(obs_km):
            pos = specular_position(TRAIL_POINT_KM, unit, s, o)
            p = point_at(TRAIL_POINT_KM, unit, pos)
            ground = (p[0], p[1], 0.0)
            if (IONISED_BOTTOM_KM <= p[2] <= IONISED_TOP_KM
                    and dist(ground, s) <= MAX_GROUND_DISTANCE_KM
                    and dist(ground, o) <= MAX_GROUND_DISTANCE_KM):
                heard[(i, j)] = (pos, p)

    (ri, rj), (ref_pos, mirror) = min(heard.items(), key=lambda kv: kv[1][0])
    lines = ["%4d %02d %02d %02d %02d %02d" % EVENT]
    for i in range(len(sources)):
        for j in range(len(observers)):
            lines.append("%d %d %s-%s" % (i + 1, j + 1, sources[i][0], observers[j][0]))
            if (i, j) in heard:
                t = (heard[(i, j)][0] - ref_pos) / SPEED_KM_S + TIME_OFFSET_SEC
                lines.append("%.3f" % t)
            else:
                lines.append("")
    lines.append("-900  -900 INPUT END")
    with open(args.out, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("ascii"))

    print("reference pair %s-%s" % (sources[ri][0], observers[rj][0]))
    print("M = (%.3f, %.3f, %.3f) km, phi = %.1f deg, theta = %.1f deg, V = %.1f km/s"
          % (mirror[0], mirror[1], mirror[2], PHI_DEG, THETA_DEG, SPEED_KM_S))
    per_source = [sum(1 for (i, _) in heard if i == k) for k in range(len(sources))]
    print("%d echoes: %s" % (len(heard), ", ".join(
        "%s %d" % (sources[k][0], per_source[k]) for k in range(len(sources)))))
    for (i, j), (pos, p) in sorted(heard.items(), key=lambda kv: kv[1][0]):
        print("  %-10s %-11s s = %7.3f km  P = (%7.2f, %7.2f, %6.2f)  t = %.3f s"
              % (sources[i][0], observers[j][0], pos - ref_pos, p[0], p[1], p[2],
                 (pos - ref_pos) / SPEED_KM_S + TIME_OFFSET_SEC))
    print("wrote", os.path.normpath(args.out))


if __name__ == "__main__":
    main()
