#!/bin/sh
# The default fit of the sample table, the whole melvo-fit process, against the same batch of
# scans vectorised with numpy (bench/numpy_batch.py, without Python's start-up), pinned to two
# cores; with several build directories they run in turn, round by round, in one run:
#   bench/numpy_ratio.sh [--rounds N] [--repeat N] [--cores LIST] BUILD_DIR [BUILD_DIR ...]
# Prints per round and build: numpy ms, melvo-fit ms (mean of REPEAT runs) and their ratio.
set -eu
rounds=3
repeat=20
cores=0,1
while [ $# -gt 0 ]; do
    case $1 in
    --rounds) rounds=$2; shift 2 ;;
    --repeat) repeat=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    *) break ;;
    esac
done
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
first=$1/bin
"$first/melvo-fit" fit --sources "$first/source200608.txt" --observers "$first/observer200608.txt" \
    --workdir "$work/wd" "$first/echo_20060801_2108_23.tbl" > "$work/fit.txt"
seed=$(grep -E '^seed phi' "$work/fit.txt")
phi=$(echo "$seed" | awk '{ print $3 }')
height=$(echo "$seed" | sed -E 's/.*search height +([-0-9.]+).*/\1/')
r=1
while [ "$r" -le "$rounds" ]; do
    numpy=$(taskset -c "$cores" /usr/bin/python3 "$here/numpy_batch.py" "$work/wd/SRcomb.txt" \
        --phi "$phi" --height "$height" --repeat "$repeat" |
        sed -nE 's/^numpy batch of [0-9]+ scans: ([0-9.]+) ms.*/\1/p')
    for b in "$@"; do
        bin=$b/bin
        /usr/bin/time -f "%e" -o "$work/time.txt" taskset -c "$cores" sh -c '
            i=0
            while [ "$i" -lt "$1" ]; do
                "$2/melvo-fit" fit --sources "$2/source200608.txt" \
                    --observers "$2/observer200608.txt" "$2/echo_20060801_2108_23.tbl" > /dev/null
                i=$((i + 1))
            done' sh "$repeat" "$bin"
        awk -v n="$repeat" -v np="$numpy" -v b="$b" -v r="$r" '{
            ms = 1000 * $1 / n
            printf "round %d %s: numpy %.2f ms, melvo-fit %.2f ms, %.1fx\n", r, b, np, ms, np / ms }' \
            "$work/time.txt"
    done
    r=$((r + 1))
done
