#!/usr/bin/env bash
# Runs one end-to-end case of boardxlate and compares what it produced.
#
#   run_e2e_case.sh <boardxlate binary> <case folder>
#
# The case folder is copied into a fresh temporary directory, where the
# program runs. Files of a case:
#   args            the command-line arguments, one per line (may be empty)
#   stdin           optional: what standard input holds (else it is empty)
#   expect.stdout   what standard output must hold
#   expect.status   the exit status (default 0)
#   expect.log      optional: what the log file must hold
#   logname         optional: the log file's name (default run.log)
#   expect.out      optional: what the design file must hold
#   outname         optional: the design file's name (default: the name after
#                   -o, else the input name with its extension replaced by dsn)
#   expect.files    optional: every file the run folder holds afterwards, one
#                   name a line in sorted order, leaving out the case's own
#                   files (args, stdin, expect.*, logname, outname)
# Standard error must stay empty. The figures of "N bytes free" and
# "N bytes used" are masked on both sides.
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 <boardxlate binary> <case folder>" >&2
  exit 2
fi
binary=$(realpath "$1")
case_dir=$(realpath "$2")
case_name=$(basename "$case_dir")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/run"
cp -R "$case_dir/." "$work/run/"

args=()
if [[ -s "$case_dir/args" ]]; then
  mapfile -t args < "$case_dir/args"
fi
stdin_file=/dev/null
[[ -f "$case_dir/stdin" ]] && stdin_file="$case_dir/stdin"

status=0
(cd "$work/run" && timeout 120 "$binary" "${args[@]}" < "$stdin_file" > "$work/stdout" \
  2> "$work/stderr") || status=$?

mask() { sed -E 's/[0-9]+ bytes (free|used)/N bytes \1/g' "$1"; }

failed=0
compare() {  # compare <what> <expected file> <actual file>
  if [[ ! -f "$3" ]]; then
    echo "$case_name: $1: expected a file, none was written"
    failed=1
    return
  fi
  if ! diff -u -a --label "expected $1" --label "actual $1" <(mask "$2") <(mask "$3"); then
    failed=1
  fi
}

expected_status=0
[[ -f "$case_dir/expect.status" ]] && expected_status=$(tr -d '[:space:]' < "$case_dir/expect.status")
if [[ "$status" != "$expected_status" ]]; then
  echo "$case_name: exit status $status, expected $expected_status"
  failed=1
fi

compare stdout "$case_dir/expect.stdout" "$work/stdout"

# The program never writes to standard error; a sanitizer report would.
if [[ -s "$work/stderr" ]]; then
  echo "$case_name: unexpected output on standard error:"
  cat "$work/stderr"
  failed=1
fi

if [[ -f "$case_dir/expect.log" ]]; then
  log_name=run.log
  [[ -f "$case_dir/logname" ]] && log_name=$(head -n 1 "$case_dir/logname")
  compare log "$case_dir/expect.log" "$work/run/$log_name"
fi

if [[ -f "$case_dir/expect.out" ]]; then
  out_name=""
  if [[ -f "$case_dir/outname" ]]; then
    out_name=$(head -n 1 "$case_dir/outname")
  else
    for ((i = 0; i + 1 < ${#args[@]}; i++)); do
      if [[ "${args[i]}" == "-o" ]]; then out_name=${args[i + 1]}; break; fi
    done
    if [[ -z "$out_name" && ${#args[@]} -gt 0 && "${args[0]}" != -* ]]; then
      base=${args[0]}
      last=${base##*[/\\]}
      if [[ "$last" == *.* ]]; then base=${base%.*}; fi
      out_name="$base.dsn"
    fi
  fi
  if [[ -z "$out_name" ]]; then
    echo "$case_name: expect.out given but no output name (add an outname file)"
    failed=1
  else
    compare "design file" "$case_dir/expect.out" "$work/run/$out_name"
  fi
fi

if [[ -f "$case_dir/expect.files" ]]; then
  (cd "$work/run" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort |
    grep -v -x -E 'args|stdin|expect\..*|logname|outname' || true) > "$work/files"
  if ! diff -u --label "expected files" --label "actual files" "$case_dir/expect.files" \
    "$work/files"; then
    failed=1
  fi
fi

if [[ $failed -ne 0 ]]; then
  echo "$case_name: FAILED"
  exit 1
fi
echo "$case_name: passed"
