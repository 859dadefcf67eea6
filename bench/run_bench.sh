#!/usr/bin/env bash
# Times the translator on synthetic boards of 1 000, 10 000 and 100 000
# components: the default profile, `-profile basic` and `-svg`, each run
# paired with `wc -w` on the same file (translate, wc, translate, wc, ...), so
# that a drift of the machine's speed during the run touches both sides alike.
# Prints one table row per size and run: the median wall seconds of the run
# and of `wc -w`, their ratio, that ratio over the default profile's, and
# the peak memory (largest resident set of the runs) over the input size.
#   bench/run_bench.sh BUILD_DIR [SIZES...]
# PAIRS overrides the number of pairs per row (default: 15, 9 and 7 for the
# three sizes; at least 5). CPUS=LIST (as taskset takes it, e.g. 0,1) runs
# both sides of every pair on those processors only, to see what a machine of
# that many processors makes of the run.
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

pairs_for() {
  if [ -n "${PAIRS:-}" ]; then echo "$PAIRS"; return; fi
  if [ "$1" -le 1000 ]; then echo 15; elif [ "$1" -le 10000 ]; then echo 9; else echo 7; fi
}

pinned=()
[ -n "${CPUS:-}" ] && pinned=(taskset -c "$CPUS")

# Runs a command once under /usr/bin/time; prints "wall_seconds peak_kib".
# The wall time comes from the shell's microsecond clock, as /usr/bin/time
# rounds to hundredths.
timed_run() {
  local start end
  start=$EPOCHREALTIME
  /usr/bin/time -f "%M" -o "$work/peak" "${pinned[@]}" "$@" >/dev/null 2>&1 || true
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" -v k="$(cat "$work/peak")" 'BEGIN{ printf "%.6f %d\n", e - s, k }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# paired_medians PAIRS INPUT COMMAND...: "run_median wc_median peak_kib".
paired_medians() {
  local pairs=$1 input=$2
  shift 2
  : >"$work/run_s"
  : >"$work/wc_s"
  local peak=0 s k
  "$@" >/dev/null 2>&1 || true  # warm-up: the input and the binary in the page cache
  for ((i = 0; i < pairs; i++)); do
    read -r s k < <(timed_run "$@")
    echo "$s" >>"$work/run_s"
    [ "$k" -gt "$peak" ] && peak=$k
    read -r s _ < <(timed_run wc -w "$input")
    echo "$s" >>"$work/wc_s"
  done
  echo "$(median <"$work/run_s") $(median <"$work/wc_s") $peak"
}

# The merge of a router's session file back into the design: a session that
# holds every wire and via of the board (made by generate_session from the
# board's basic design file), merged under -profile basic.
merge_available() {
  "$translator" --help 2>&1 | grep -q -- '-session' && [ -x "$session_generator" ]
}

# shellcheck source=bench/bench_session.sh
source "$(dirname "$0")/bench_session.sh"

# The ratio to the default profile is taken between the two ratios to
# `wc -w`, so that a change of the machine's speed between the rows cancels.
row() {  # row N MB LABEL RUN_S WC_S DEFAULT_RATIO PEAK_KIB BYTES
  awk -v n="$1" -v mb="$2" -v label="$3" -v rs="$4" -v ws="$5" -v dr="$6" -v pk="$7" -v b="$8" 'BEGIN{
    vs_default = (label == "default" || dr <= 0 || ws <= 0) ? "-" : sprintf("%.2f", rs / ws / dr);
    printf "| %d | %.1f | %s | %.3f | %.3f | %.2f | %s | %.1f | %.2f |\n",
      n, mb, label, rs, ws, (ws > 0 ? rs / ws : 0), vs_default, pk / 1024, pk * 1024 / b }'
}

printf '| components | input MB | run | median s | wc -w median s | / wc -w | / default | peak MB | peak / input |\n'
printf '|---:|---:|:---|---:|---:|---:|---:|---:|---:|\n'
declare -A default_seconds
merge=0
merge_available && merge=1
for n in "${sizes[@]}"; do
  input="$work/board_$n.pcb"
  "$generator" "$n" >"$input"
  bytes=$(stat -c %s "$input")
  mb=$(awk -v b="$bytes" 'BEGIN{ printf "%.1f", b / 1048576 }')
  pairs=$(pairs_for "$n")
  out="$work/board_$n.dsn"

  read -r d_s w_s d_k < <(paired_medians "$pairs" "$input" "$translator" "$input" -o "$out")
  default_seconds[$n]=$d_s
  d_r=$(awk -v a="$d_s" -v b="$w_s" 'BEGIN{ print (b > 0 ? a / b : 0) }')
  row "$n" "$mb" default "$d_s" "$w_s" "$d_r" "$d_k" "$bytes"

  read -r b_s w_s b_k < <(paired_medians "$pairs" "$input" \
    "$translator" "$input" -o "$out" -profile basic)
  row "$n" "$mb" "basic" "$b_s" "$w_s" "$d_r" "$b_k" "$bytes"

  read -r s_s w_s s_k < <(paired_medians "$pairs" "$input" \
    "$translator" "$input" -o "$out" -svg "$work/board_$n.svg")
  row "$n" "$mb" "-svg" "$s_s" "$w_s" "$d_r" "$s_k" "$bytes"

  if [ "$merge" -eq 1 ]; then
    session="$work/board_$n.ses"
    write_session "$translator" "$session_generator" "$input" "$session"
    read -r m_s w_s m_k < <(paired_medians "$pairs" "$input" \
      "$translator" "$input" -session "$session" -profile basic -o "$work/board_${n}_routed.pcb")
    row "$n" "$mb" "-session" "$m_s" "$w_s" "$d_r" "$m_k" "$bytes"
  fi
  rm -f "$out" "$work/board_$n.svg" "$work/board_${n}_routed.pcb" "$work/board_$n.ses"
done

printf '\nPairs of runs per row:'
for n in "${sizes[@]}"; do printf ' %s components %s;' "$n" "$(pairs_for "$n")"; done
printf '\n'
if [ -n "${default_seconds[10000]:-}" ] && [ -n "${default_seconds[100000]:-}" ]; then
  awk -v a="${default_seconds[10000]}" -v b="${default_seconds[100000]}" \
    'BEGIN{ if (a > 0) printf "100 000 / 10 000 components, default profile: %.1f times the time (size ratio 10)\n", b / a }'
fi
if [ "$merge" -eq 0 ]; then
  if "$translator" --help 2>&1 | grep -q -- '-session'; then
    echo "Session merge (-session): not timed, the generator writes no session file yet."
  else
    echo "Session merge (-session): not timed, the translator does not offer it."
  fi
fi
