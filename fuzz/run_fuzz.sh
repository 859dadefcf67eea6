#!/usr/bin/env bash
# A bounded fuzzing run of the whole translation under AddressSanitizer and
# UndefinedBehaviorSanitizer, seeded with the example and fixture designs.
#   fuzz/run_fuzz.sh [SECONDS]   (default 180)
# Any crash, hang or sanitizer report fails the run; the input that caused it
# is left in build-fuzz/ as crash-* / timeout-* / oom-*.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-180}
jobs=${JOBS:-4}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBOARDXLATE_FUZZ=ON -DBOARDXLATE_TESTS=OFF >/dev/null
cmake --build build-fuzz --target fuzz_translate -j"$jobs" >/dev/null

# Each design is a seed four times over: behind each first byte that chooses
# the profile and whether a picture is drawn (see fuzz/fuzz_translate.cpp).
designs=$(mktemp -d)
seeds=$(mktemp -d)
trap 'rm -rf "$designs" "$seeds"' EXIT
cp fuzz/corpus/* "$designs"/ 2>/dev/null || true
cp examples/*.pcb "$designs"/ 2>/dev/null || true
find tests/e2e -name '*.pcb' -size -64k -exec cp {} "$designs"/ \; 2>/dev/null || true
for design in "$designs"/*; do
  [[ -f "$design" ]] || continue
  for choice in 0 1 2 3; do
    { printf "\\x0$choice"; cat "$design"; } > "$seeds/$choice-$(basename "$design")"
  done
done

cd build-fuzz
./fuzz_translate -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=65536 -print_final_stats=1 "$seeds" 2>&1 | tail -n 12
