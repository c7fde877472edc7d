#!/usr/bin/env bash
# Runs one melvo-fit batch as N shards with GNU Parallel, on this machine or over SSH, and
# merges the shards into the CSV and JSON Lines files the batch writes in one run.
#
#   scripts/melvo-parallel.sh -n SHARDS -o SHARD_FOLDER [-S SSHLOGINS] [-j JOBS]
#                             [--csv FILE] [--jsonl FILE] [--] BATCH_ARGUMENTS...
#
# -n SHARDS        parts of the batch (melvo-fit batch --shard K/SHARDS, K = 1..SHARDS)
# -o SHARD_FOLDER  where each shard writes shard-K.csv and shard-K.jsonl (made when missing)
# -S SSHLOGINS     GNU Parallel's --sshlogin list (host1,host2 or 4/host1,...; ":" is this
#                  machine): the shards run on those machines, each in the folder it was
#                  started from, which they must share (NFS or alike), with melvo-fit on
#                  their PATH
# -j JOBS          shards at once on each machine (default: as many as it has cores, each
#                  shard then fitting one table at a time; give --jobs in the batch
#                  arguments for more)
# --csv, --jsonl   the merged files (default: SHARD_FOLDER/batch.csv and batch.jsonl)
# BATCH_ARGUMENTS  everything else of melvo-fit batch: tables, folders, @LISTs and fit
#                  options, the same for every shard
#
# Exit status: 0 every table fitted; 1 one or more tables failed (their rows say so) or a
# shard could not be merged (the merge names it); 2 a command line that cannot be understood.
# MELVO_FIT names the program (default: melvo-fit on the PATH).
set -euo pipefail

usage() {
    sed -n '2,24p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

shards="" out="" logins="" jobs="" csv="" jsonl=""
while [ $# -gt 0 ]; do
    case "$1" in
        -n) shards="${2:-}"; shift 2 || usage ;;
        -o) out="${2:-}"; shift 2 || usage ;;
        -S) logins="${2:-}"; shift 2 || usage ;;
        -j) jobs="${2:-}"; shift 2 || usage ;;
        --csv) csv="${2:-}"; shift 2 || usage ;;
        --jsonl) jsonl="${2:-}"; shift 2 || usage ;;
        --) shift; break ;;
        -h|--help) usage ;;
        *) break ;;
    esac
done
[[ "$shards" =~ ^[1-9][0-9]*$ ]] || { echo "melvo-parallel: -n needs a number of shards" >&2; usage; }
[ -n "$out" ] || { echo "melvo-parallel: -o needs a folder" >&2; usage; }
[ $# -gt 0 ] || { echo "melvo-parallel: no batch arguments" >&2; usage; }
command -v parallel > /dev/null || { echo "melvo-parallel: GNU Parallel is not installed (apt install parallel)" >&2; exit 2; }
fit="${MELVO_FIT:-melvo-fit}"
csv="${csv:-$out/batch.csv}"
jsonl="${jsonl:-$out/batch.jsonl}"
mkdir -p "$out"
rm -f "$out"/shard-*.csv "$out"/shard-*.jsonl

opts=(--will-cite --halt never -q --joblog "$out/joblog")
[ -n "$jobs" ] && opts+=(-j "$jobs")
[ -n "$logins" ] && opts+=(--sshlogin "$logins" --workdir .)
# melvo-fit batch says 1 when some tables failed: their rows are in the shard files all the
# same. Any other status of a shard leaves its part missing, which the merge names.
set +e
parallel "${opts[@]}" "$fit" batch --shard "{}/$shards" --csv "$out/shard-{}.csv" \
    --jsonl "$out/shard-{}.jsonl" "$@" ::: $(seq 1 "$shards")
set -e
worst=$(awk 'NR > 1 && $7 > w { w = $7 } END { print w + 0 }' "$out/joblog")
[ "$worst" -ge 2 ] && echo "melvo-parallel: a shard failed (exit status $worst; see $out/joblog)" >&2

shopt -s nullglob
"$fit" merge --csv "$csv" --jsonl "$jsonl" "$out"/shard-*.csv "$out"/shard-*.jsonl
[ "$worst" -eq 0 ] && exit 0
exit 1
