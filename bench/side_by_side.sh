#!/bin/sh
# bench_speed of this build and of an older one, run in turn, pinned to two cores:
#   bench/side_by_side.sh OLD_SOURCE_DIR OLD_BUILD_DIR NEW_BUILD_DIR [ROUNDS] [FILTER]
# The older tree gets a copy of bench_speed.cpp and networksim.h (not committed there) and
# builds its own bench_speed; each round runs the older, then this one. OLD_SOURCE_DIR "-"
# takes OLD_BUILD_DIR as built (its bench_speed from the same bench_speed.cpp), building nothing.
# BUSY=1 runs a busy process on each of the two cores meanwhile; CORES=a,b names the two cores
# (default 0,1: choose two that other work leaves idle).
set -eu
old_src=$1
old_build=$2
new_build=$3
rounds=${4:-2}
filter=${5:-.}
cores=${CORES:-0,1}
here=$(cd "$(dirname "$0")" && pwd)
if [ "$old_src" != - ]; then
    cp "$here/bench_speed.cpp" "$here/networksim.h" "$old_src/bench/"
    cmake -S "$old_src" -B "$old_build" > /dev/null
    cmake --build "$old_build" -j2 --target bench_speed melvo-fit > /dev/null
    cmake --build "$new_build" -j2 --target bench_speed melvo-fit > /dev/null
fi
pids=""
if [ "${BUSY:-0}" = 1 ]; then
    for c in $(echo "$cores" | tr ',' ' '); do
        taskset -c "$c" yes > /dev/null &
        pids="$pids $!"
    done
    trap 'for p in $pids; do kill "$p"; done' EXIT
fi
r=1
while [ "$r" -le "$rounds" ]; do
    for side in old new; do
        if [ "$side" = old ]; then b=$old_build; else b=$new_build; fi
        echo "== round $r: $side"
        taskset -c "$cores" "$b/bin/bench_speed" --benchmark_filter="$filter" 2>&1 |
            grep -E '^BM_'
    done
    r=$((r + 1))
done
