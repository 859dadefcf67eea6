#!/usr/bin/env bash
# Runs one end-to-end case of boardxlate and compares what it produced.
#
#   run_e2e_case.sh [--wine] <boardxlate binary> <case folder>
#
# With --wine the binary is the Windows build, run through the wine loader
# ($WINE, else wine64 on PATH, else Debian's /usr/lib/wine/wine64) with the
# WINEPREFIX of the environment. That build writes the console, the log and
# the design file as Windows text, so every line feed of what is expected of
# them becomes CR LF before the byte-for-byte comparison. Expected files are
# compared as they stand when the case holds a file "exact_line_ends", and
# where a file the case brings must stay as it was (a refused overwrite).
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
#   expect.picture  optional: what the picture must hold (its name is the one
#                   after -svg, or that of a file picturename); a picture has
#                   line feeds alone on every system, so it is never converted
#   expect.files    optional: every file the run folder holds afterwards, one
#                   name a line in sorted order, leaving out the case's own
#                   files (args, stdin, expect.*, logname, outname,
#                   picturename, exact_line_ends)
# Standard error must stay empty. The figures of "N bytes free" and
# "N bytes used" are masked on both sides. "{run}" in the arguments and in the
# expected files stands for the absolute name of the folder the program runs
# in (under wine in its drive-letter form, Z:\...\run).
set -euo pipefail

launcher=()
windows_text=0
if [[ "${1:-}" == "--wine" ]]; then
  shift
  wine=${WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
  launcher=("$wine")
  windows_text=1
fi
if [[ $# -ne 2 ]]; then
  echo "usage: $0 [--wine] <boardxlate binary> <case folder>" >&2
  exit 2
fi
binary=$(realpath "$1")
case_dir=$(realpath "$2")
case_name=$(basename "$case_dir")
[[ -f "$case_dir/exact_line_ends" ]] && windows_text=0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/run"
cp -R "$case_dir/." "$work/run/"

run_folder="$work/run"
if [[ ${#launcher[@]} -gt 0 ]]; then
  run_folder="Z:${work//\//\\}\\run"
fi
export E2E_RUN_FOLDER="$run_folder"
# Puts the run folder's name in place of "{run}".
fill_run_folder() { perl -pe 's/\{run\}/$ENV{E2E_RUN_FOLDER}/g'; }

args=()
if [[ -s "$case_dir/args" ]]; then
  mapfile -t args < <(fill_run_folder < "$case_dir/args")
fi
stdin_file=/dev/null
[[ -f "$case_dir/stdin" ]] && stdin_file="$case_dir/stdin"

status=0
(cd "$work/run" && timeout 120 "${launcher[@]}" "$binary" "${args[@]}" < "$stdin_file" \
  > "$work/stdout" 2> "$work/stderr") || status=$?

mask() { sed -E 's/[0-9]+ bytes (free|used)/N bytes \1/g' "$1"; }

# True when <actual> is a file the case brings and expects unchanged.
left_as_brought() {  # left_as_brought <expected file> <actual file>
  local brought="$case_dir/${2#"$work/run/"}"
  [[ "$2" == "$work/run/"* && -f "$brought" ]] && cmp -s "$1" "$brought"
}

# What <actual> must hold, given <expected>: as the system the program runs
# on writes text, or as it stands when <kind> is "bytes".
expected() {  # expected <expected file> <actual file> <kind: text or bytes>
  if [[ $windows_text -eq 1 && "$3" == text ]] && ! left_as_brought "$1" "$2"; then
    fill_run_folder < "$1" | perl -pe 's/\n/\r\n/'
  else
    fill_run_folder < "$1"
  fi
}

failed=0
compare() {  # compare <what> <expected file> <actual file> [bytes]
  if [[ ! -f "$3" ]]; then
    echo "$case_name: $1: expected a file, none was written"
    failed=1
    return
  fi
  if ! diff -u -a --label "expected $1" --label "actual $1" \
      <(mask <(expected "$2" "$3" "${4:-text}")) <(mask "$3"); then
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
    # A merged ORVEX file keeps its input's line ends on every system.
    out_kind=text
    for arg in "${args[@]}"; do [[ "$arg" == "-session" ]] && out_kind=bytes; done
    compare "design file" "$case_dir/expect.out" "$work/run/$out_name" "$out_kind"
  fi
fi

if [[ -f "$case_dir/expect.picture" ]]; then
  picture_name=""
  if [[ -f "$case_dir/picturename" ]]; then
    picture_name=$(head -n 1 "$case_dir/picturename")
  else
    for ((i = 0; i + 1 < ${#args[@]}; i++)); do
      if [[ "${args[i]}" == "-svg" ]]; then picture_name=${args[i + 1]}; break; fi
    done
  fi
  compare picture "$case_dir/expect.picture" "$work/run/$picture_name" bytes
fi

if [[ -f "$case_dir/expect.files" ]]; then
  (cd "$work/run" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort |
    grep -v -x -E 'args|stdin|expect\..*|logname|outname|picturename|exact_line_ends' || true) > "$work/files"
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
