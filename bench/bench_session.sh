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
