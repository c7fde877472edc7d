#!/usr/bin/python3
"""The default fit of the sample table, the whole melvo-fit process, on several builds and
thread counts side by side in one run, pinned to the given cores, on those cores idle and
with a busy process (yes) on each: wall and CPU time (user + system) per fit.

  /usr/bin/python3 bench/default_fit_threads.py [--runs N] [--cores 0,1] [--threads 1,2]
      [--load idle,busy] BUILD_DIR [BUILD_DIR ...]

The runs alternate fit by fit (build and thread count in turn, the order reversed every other
round), so that a change in the machine's load falls on every case alike. Prints per load,
build and thread count the median, mean and quartiles of the wall time and the median and
mean of the CPU time, in milliseconds.
"""

import argparse
import os
import statistics
import subprocess
import time


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=40)
    ap.add_argument("--cores", default="0,1")
    ap.add_argument("--threads", default="1,2")
    ap.add_argument("--load", default="idle,busy")
    ap.add_argument("builds", nargs="+")
    a = ap.parse_args()
    cases = []
    for b in a.builds:
        bin_dir = os.path.join(b, "bin")
        for t in a.threads.split(","):
            cmd = ["taskset", "-c", a.cores, os.path.join(bin_dir, "melvo-fit"), "fit",
                   "--sources", os.path.join(bin_dir, "source200608.txt"),
                   "--observers", os.path.join(bin_dir, "observer200608.txt"),
                   "--threads", t, os.path.join(bin_dir, "echo_20060801_2108_23.tbl")]
            cases.append((f"{b} {t} thread(s)", cmd))
    with open(os.devnull, "w") as devnull:
        for load in a.load.split(","):
            busy = []
            if load == "busy":
                for c in a.cores.split(","):
                    busy.append(subprocess.Popen(["taskset", "-c", c, "yes"], stdout=devnull))
                time.sleep(0.5)
            wall = {label: [] for label, _ in cases}
            cpu = {label: [] for label, _ in cases}
            try:
                for r in range(a.runs):
                    for label, cmd in cases if r % 2 == 0 else cases[::-1]:
                        t0 = time.perf_counter()
                        p = subprocess.Popen(cmd, stdout=devnull)
                        _, status, usage = os.wait4(p.pid, 0)
                        wall[label].append(1000 * (time.perf_counter() - t0))
                        cpu[label].append(1000 * (usage.ru_utime + usage.ru_stime))
                        if status != 0:
                            raise SystemExit(f"{label}: melvo-fit failed ({status})")
            finally:
                for p in busy:
                    p.kill()
                    p.wait()
            for label, _ in cases:
                w = sorted(wall[label])
                c = cpu[label]
                q = statistics.quantiles(w, n=4)
                print(f"{load}, {label}: wall median {statistics.median(w):.2f} mean "
                      f"{statistics.mean(w):.2f} (quartiles {q[0]:.2f}..{q[2]:.2f}) ms, "
                      f"cpu median {statistics.median(c):.2f} mean {statistics.mean(c):.2f} ms")


if __name__ == "__main__":
    main()
