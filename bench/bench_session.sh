# Shell functions for timing the session merge, sourced by run_bench.sh.

# Writes the session file a router would write after routing a generated
# board without changing it: the board translated under -profile basic, and
# its design file turned into a session (placement, every wire and via).
#   write_session TRANSLATOR SESSION_GENERATOR BOARD SESSION
write_session() {
  local translator=$1 session_generator=$2 board=$3 session=$4
  local design="${session%.*}_basic.dsn"
  "$translator" "$board" -o "$design" -profile basic >/dev/null
  "$session_generator" "$design" >"$session"
  rm -f "$design"
}

# One table row for the merge of that session into its board, timed like the
# translation beside it: wall seconds and peak memory of the merge, and its
# ratios to the translation's seconds and to the board's size.
#   merge_row COMPONENTS BOARD SESSION TRANSLATE_SECONDS WORK_DIR
merge_row() {
  local n=$1 board=$2 session=$3 translate_s=$4 work=$5
  local bytes m_s m_k
  bytes=$(stat -c %s "$board")
  read -r m_s m_k < <(best_of_three "$translator" "$board" -session "$session" -profile basic \
    -o "$work/board_${n}_routed.pcb")
  rm -f "$work/board_${n}_routed.pcb"
  awk -v n="$n" -v b="$bytes" -v ms="$m_s" -v mk="$m_k" -v ts="$translate_s" 'BEGIN{
    mb = b / 1048576; pk = mk / 1024;
    printf "| %d | %.1f | %.2f | %.1f | %.2f | %.2f |\n", n, mb, ms, pk,
      (ts > 0 ? ms / ts : 0), pk / mb }'
}
