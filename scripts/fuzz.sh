#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz (clang, in build-fuzz) and runs each for a given
# time, seeded with the sample files. Fails on any finding (crash, sanitizer report, leak,
# timeout); the input that found it is kept in build-fuzz/findings/.
#   scripts/fuzz.sh [SECONDS] [TARGET...]    (default 60 s each, every fuzz_* target)
# MELVO_FUZZ_SEED=N fixes libFuzzer's random seed and starts from an empty corpus, so that a run
# is the beginning of any longer run with the same seed (CI uses one, so that what it runs was
# run here first); without it every run explores anew from the corpus kept in build-fuzz/corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true

cxx=""
for c in clang++ clang++-16 clang++-15 clang++-14; do
  if command -v "$c" > /dev/null; then cxx=$c; break; fi
done
if [ -z "$cxx" ]; then
  echo "fuzz: no clang++ found; the fuzz targets need clang's libFuzzer" >&2
  exit 1
fi
cc=${cxx/clang++/clang}

jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8
cmake -S . -B build-fuzz -DMELVO_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" > /dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_all

# Seeds: the samples for the readers they match, the small files of tests/fuzz/seeds.
seeds=build-fuzz/seeds
rm -rf "$seeds"
mkdir -p "$seeds"
for t in tests/fuzz/fuzz_*.cpp; do
  name=$(basename "$t" .cpp)
  mkdir -p "$seeds/$name"
  [ -d "tests/fuzz/seeds/$name" ] && cp tests/fuzz/seeds/"$name"/* "$seeds/$name/"
done
cp samples/[sSoO]*.txt "$seeds/fuzz_stations/"
cp samples/MeteorList.txt "$seeds/fuzz_meteorlist/"
cp samples/showers_established.psv samples/showers_networks.psv "$seeds/fuzz_showers/"
# The table target reads its station counts from the first byte: 113 = 3 sources, 10 observers.
for tbl in samples/*.tbl; do
  { printf 'q'; cat "$tbl"; } > "$seeds/fuzz_table/$(basename "$tbl")"
done

# The whole fit on raw files: the sample's lists and table with NUL between them, as they are
# and with names in Shift-JIS; the last byte '1' asks for the automatic fit.
sjis() { LC_ALL=C sed "s/FUKUI/$(printf '\x95\x9f\x88\xe4')/; s/TOKYO/$(printf '\x93\x8c\x8b\x9e')/" "$1"; }
for variant in plain sjis; do
  conv=cat; [ "$variant" = sjis ] && conv=sjis
  { $conv samples/source200608.txt; printf '\0'; $conv samples/observer200608.txt; printf '\0'
    $conv samples/echo_20060801_2108_23.tbl; } > "$seeds/fuzz_fit_files/$variant"
  { cat "$seeds/fuzz_fit_files/$variant"; printf '\0'; printf '1'; } > "$seeds/fuzz_fit_files/$variant-auto"
done
# Command lines, their arguments separated by NUL.
args() { local out=$seeds/fuzz_cli_options/$1; shift; printf '%s\0' "$@" | head -c -1 > "$out"; }
args fit fit --sources s.txt --observers o.txt --auto --sigma 0.001 --exclude 3,4 x.tbl
args start fit --start 10 -20 x.tbl --height 95 --scans 9 --batches 2 --sources=s --observers o
args batch batch --csv - --jsonl n.jsonl --jobs 2 @list --list l2 night --kml k
args radiant radiant --lat 35 --lon 139 --time 2006-08-01T21:08:23.5 --radec 20 -50 --json
args orbit orbit --lat 35 --lon 139 --height-km 95 --time 2006-08-01T21:08:23 --speed 60 \
  --direction 10 30 --tz 0

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$t" .cpp)"); done
fi

mkdir -p build-fuzz/findings build-fuzz/corpus
seed_args=()
if [ -n "${MELVO_FUZZ_SEED:-}" ]; then
  seed_args=(-seed="$MELVO_FUZZ_SEED")
  rm -rf build-fuzz/corpus
  mkdir -p build-fuzz/corpus
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=()
for name in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  echo "fuzz: $name for $seconds s"
  if ! build-fuzz/bin/"$name" "$corpus" "$seeds/$name" "${seed_args[@]}" -max_total_time="$seconds" \
        -timeout=20 -rss_limit_mb=2560 -max_len=65536 -print_final_stats=1 \
        -artifact_prefix=build-fuzz/findings/"$name"- > build-fuzz/"$name".log 2>&1; then
    failed+=("$name")
    tail -40 build-fuzz/"$name".log
  else
    grep -E "^stat::number_of_executed_units" build-fuzz/"$name".log | sed "s/^/  $name /" || true
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: FINDINGS in ${failed[*]} (inputs in build-fuzz/findings/)" >&2
  exit 1
fi
echo "fuzz: ${#targets[@]} targets, no findings"
