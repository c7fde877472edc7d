#!/usr/bin/env bash
#SBATCH --job-name=melvo-batch
#SBATCH --cpus-per-task=4
#SBATCH --output=melvo-shard-%A_%a.log
# One melvo-fit batch as a Slurm job array: each array task fits one shard (its index as K,
# the array's size as N), and a job that waits for all of them merges the shards.
#
#   scripts/melvo-slurm.sh submit SHARDS SHARD_FOLDER [--] BATCH_ARGUMENTS...
#       submits the array (sbatch --array=1-SHARDS) and the merge after it; the merged
#       files are SHARD_FOLDER/batch.csv and SHARD_FOLDER/batch.jsonl
#   sbatch --array=1-SHARDS scripts/melvo-slurm.sh run SHARD_FOLDER BATCH_ARGUMENTS...
#       the array by hand (merge with melvo-fit merge --csv ... --jsonl ... SHARD_FOLDER/shard-*)
#
# The tasks start in the folder sbatch was called from, which the nodes must share, with
# melvo-fit on their PATH (MELVO_FIT names another). Each task fits --cpus-per-task tables at
# once unless the batch arguments give --jobs. The array may start at any index: K counts
# from its first.
set -euo pipefail
fit="${MELVO_FIT:-melvo-fit}"
mode="${1:-}"
shift || true

case "$mode" in
    submit)
        shards="${1:?melvo-slurm: submit needs SHARDS}"
        out="${2:?melvo-slurm: submit needs SHARD_FOLDER}"
        shift 2
        [ "${1:-}" = "--" ] && shift
        mkdir -p "$out"
        rm -f "$out"/shard-*.csv "$out"/shard-*.jsonl
        self="$(readlink -f "$0")"
        array=$(sbatch --parsable --array="1-$shards" "$self" run "$out" "$@")
        # afterany: a shard whose tables partly failed still wrote its rows; a missing one is
        # named by the merge.
        merge=$(sbatch --parsable --dependency="afterany:${array%%;*}" --job-name=melvo-merge \
            --output="$out/merge.log" --wrap \
            "$(printf '%q ' "$fit" merge --csv "$out/batch.csv" --jsonl "$out/batch.jsonl")$(printf '%q' "$out")/shard-*")
        echo "melvo-slurm: array job ${array%%;*} ($shards shards), merge job ${merge%%;*} -> $out/batch.csv, $out/batch.jsonl"
        ;;
    run)
        out="${1:?melvo-slurm: run needs SHARD_FOLDER}"
        shift
        : "${SLURM_ARRAY_TASK_ID:?melvo-slurm: run is for a Slurm job array (sbatch --array)}"
        first="${SLURM_ARRAY_TASK_MIN:-1}"
        count="${SLURM_ARRAY_TASK_COUNT:-$(( ${SLURM_ARRAY_TASK_MAX:?} - first + 1 ))}"
        k=$(( SLURM_ARRAY_TASK_ID - first + 1 ))
        mkdir -p "$out"
        jobs=()
        case " $* " in *" --jobs "*) ;; *) jobs=(--jobs "${SLURM_CPUS_PER_TASK:-1}") ;; esac
        status=0
        "$fit" batch --shard "$k/$count" --csv "$out/shard-$k.csv" --jsonl "$out/shard-$k.jsonl" \
            "${jobs[@]}" "$@" || status=$?
        # 1: some tables failed, their rows written; the task counts as done.
        [ "$status" -le 1 ] || exit "$status"
        ;;
    *)
        sed -n '5,18p' "$0" | sed 's/^# \{0,1\}//' >&2
        exit 2
        ;;
esac
