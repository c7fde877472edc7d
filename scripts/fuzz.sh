#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz (clang, in build-fuzz) and runs each for a given
# time, seeded with the sample files. Fails on any finding (crash, sanitizer report, leak,
# timeout); the input that found it is kept in build-fuzz/findings/.
#   scripts/fuzz.sh [SECONDS] [TARGET...]    (default 60 s each, every fuzz_* target)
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

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$t" .cpp)"); done
fi

mkdir -p build-fuzz/findings build-fuzz/corpus
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=()
for name in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  echo "fuzz: $name for $seconds s"
  if ! build-fuzz/bin/"$name" "$corpus" "$seeds/$name" -max_total_time="$seconds" \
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
