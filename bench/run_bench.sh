#!/usr/bin/env bash
# Times the translator on synthetic boards of 1 000, 10 000 and 100 000
# components with /usr/bin/time, beside `wc -w` on the same input, and prints
# one table row per size: input bytes, wall seconds and peak memory of the
# translation, seconds of `wc -w`, and the ratios the targets are stated in;
# then one row per size for merging a session that holds every wire and via
# of the board back into it.
#   bench/run_bench.sh BUILD_DIR [SIZES...]
set -euo pipefail

build_dir=${1:?usage: run_bench.sh BUILD_DIR [SIZES...]}
shift
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 10000 100000)

translator="$build_dir/boardxlate"
generator="$build_dir/generate_board"
session_generator="$build_dir/generate_session"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Best (smallest) of three runs of a command: "seconds peak_kib".
best_of_three() {
  local best_s="" best_k=""
  for _ in 1 2 3; do
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>&1 || true
    read -r s k <"$work/time"
    if [ -z "$best_s" ] || awk -v a="$s" -v b="$best_s" 'BEGIN{exit !(a<b)}'; then best_s=$s; fi
    if [ -z "$best_k" ] || [ "$k" -lt "$best_k" ]; then best_k=$k; fi
  done
  echo "$best_s $best_k"
}

# shellcheck source=bench/bench_session.sh
source "$(dirname "$0")/bench_session.sh"

printf '| components | input MB | translate s | peak MB | wc -w s | time / wc -w | peak / input |\n'
printf '|---:|---:|---:|---:|---:|---:|---:|\n'
declare -A seconds
for n in "${sizes[@]}"; do
  input="$work/board_$n.pcb"
  "$generator" "$n" >"$input"
  bytes=$(stat -c %s "$input")
  read -r t_s t_k < <(best_of_three "$translator" "$input" -o "$work/board_$n.dsn")
  read -r w_s _ < <(best_of_three wc -w "$input")
  seconds[$n]=$t_s
  awk -v n="$n" -v b="$bytes" -v ts="$t_s" -v tk="$t_k" -v ws="$w_s" 'BEGIN{
    mb = b / 1048576; pk = tk / 1024;
    printf "| %d | %.1f | %.2f | %.1f | %.2f | %.2f | %.2f |\n", n, mb, ts, pk, ws,
      (ws > 0 ? ts / ws : 0), pk / mb }'
done
if [ -n "${seconds[10000]:-}" ] && [ -n "${seconds[100000]:-}" ]; then
  awk -v a="${seconds[10000]}" -v b="${seconds[100000]}" \
    'BEGIN{ if (a > 0) printf "\n100 000 / 10 000 components: %.1f times the time\n", b / a }'
fi

printf '\n| components | input MB | merge s | peak MB | merge / translate | peak / input |\n'
printf '|---:|---:|---:|---:|---:|---:|\n'
for n in "${sizes[@]}"; do
  write_session "$translator" "$session_generator" "$work/board_$n.pcb" "$work/board_$n.ses"
  merge_row "$n" "$work/board_$n.pcb" "$work/board_$n.ses" "${seconds[$n]}" "$work"
done
