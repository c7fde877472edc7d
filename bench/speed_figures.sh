#!/bin/sh
# Every figure of the automatic and default fits' speed, an older build beside this one in one
# run, pinned to two cores (both builds made, the older with this bench_speed.cpp):
#   [CORES=a,b] bench/speed_figures.sh OLD_BUILD_DIR NEW_BUILD_DIR [ROUNDS]
# - fit --auto of the sample, RunEarthFit on 32 / 256 / 1000 observers at 1, 2, 4, 8 threads,
#   batch --auto --jobs 2 on ten-observer tables (bench_speed, builds in turn);
# - the 1000-observer fit at 1 and 2 threads with a busy process on each core;
# - the default fit on 1 and 8 threads, wall and CPU time, idle and busy (busy_default_fit.sh);
# - the default fit against the numpy batch (numpy_ratio.sh).
set -eu
old=$1
new=$2
rounds=${3:-2}
cores=${CORES:-0,1}
export CORES="$cores"
here=$(cd "$(dirname "$0")" && pwd)
echo "### bench_speed, idle"
"$here/side_by_side.sh" - "$old" "$new" "$rounds"
echo "### 1000 observers, a busy process on each core"
BUSY=1 "$here/side_by_side.sh" - "$old" "$new" "$rounds" 'BM_AutoFitNetwork/observers:1000/threads:[12]/'
for b in "$old" "$new"; do
    echo "### default fit, 1 and 8 threads: $b"
    "$here/busy_default_fit.sh" "$b" 20 "$cores"
done
echo "### default fit against numpy"
"$here/numpy_ratio.sh" --rounds "$rounds" --cores "$cores" "$old" "$new"
