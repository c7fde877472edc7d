#!/bin/sh
# The default fit of the sample table on 1 and 8 threads, pinned to two cores, on those cores
# idle and with a busy process on each (yes > /dev/null): wall and CPU time (user + system),
# over REPEAT runs each:
#   bench/busy_default_fit.sh BUILD_DIR [REPEAT] [CORES]
set -eu
bin=$1/bin
repeat=${2:-40}
cores=${3:-0,1}
run() {
    # threads -> "wall cpu" per fit, seconds: REPEAT fits in one timed loop.
    /usr/bin/time -f "%e %U %S" -o /tmp/melvo_busy_$$.txt taskset -c "$cores" sh -c '
        i=0
        while [ "$i" -lt "$1" ]; do
            "$2/melvo-fit" fit --sources "$2/source200608.txt" --observers "$2/observer200608.txt" \
                --threads "$3" "$2/echo_20060801_2108_23.tbl" > /dev/null
            i=$((i + 1))
        done' sh "$repeat" "$bin" "$1"
    awk -v n="$repeat" '{ printf "wall %.1f ms  cpu %.1f ms per fit", 1000 * $1 / n, 1000 * ($2 + $3) / n }' \
        /tmp/melvo_busy_$$.txt
    rm -f /tmp/melvo_busy_$$.txt
}
for load in idle busy; do
    pids=""
    if [ "$load" = busy ]; then
        for c in $(echo "$cores" | tr ',' ' '); do
            taskset -c "$c" yes > /dev/null &
            pids="$pids $!"
        done
        sleep 0.5
    fi
    for t in 1 8; do
        echo "$load, $t thread(s): $(run "$t")"
    done
    for p in $pids; do kill "$p"; done
done
