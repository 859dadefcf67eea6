#!/usr/bin/env bash
# Runs every whole-run case against the Windows build under wine: the cases
# of tests/e2e, which must hold on every system, and those of
# tests/e2e-windows, which hold where names follow the Windows rules.
#
#   run_e2e_wine.sh <boardxlate.exe> [jobs]
#
# The wine prefix lives beside the executable (WINEPREFIX overrides it) and
# is set up on the first run. One wine server serves the whole suite, so a
# case costs about what a native run costs; it is stopped at the end.
set -euo pipefail

if [[ $# -lt 1 || $# -gt 2 ]]; then
  echo "usage: $0 <boardxlate.exe> [jobs]" >&2
  exit 2
fi
exe=$(realpath "$1")
jobs=${2:-4}
tests_dir=$(dirname "$(realpath "$0")")

export WINE=${WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
wineserver=${WINESERVER:-$(command -v wineserver || echo "$(dirname "$WINE")/wineserver")}
export WINEPREFIX=${WINEPREFIX:-$(dirname "$exe")/wineprefix}
export WINEDEBUG=-all
# Unix names are UTF-8 and the program's code page is Windows-1252, whatever
# the locale of the machine.
export LC_ALL=C.UTF-8
# No prompts to install the .NET and HTML runtimes into the prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="

if [[ ! -x "$WINE" ]]; then
  echo "no wine loader at $WINE (install wine64)" >&2
  exit 1
fi

mkdir -p "$WINEPREFIX"
"$wineserver" -p
trap '"$wineserver" -k 2>/dev/null || true' EXIT
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  echo "Setting up the wine prefix $WINEPREFIX"
  "$WINE" wineboot --init >/dev/null 2>&1
fi

results=$(mktemp -d)
trap 'rm -rf "$results"; "$wineserver" -k 2>/dev/null || true' EXIT

cases=()
for case_dir in "$tests_dir"/e2e/*/ "$tests_dir"/e2e-windows/*/; do
  [[ -f "$case_dir/args" ]] && cases+=("${case_dir%/}")
done

start=$SECONDS
printf '%s\0' "${cases[@]}" |
  xargs -0 -P "$jobs" -I{} bash -c \
    'name=$(basename "$(dirname "$2")")-$(basename "$2")
     "$1/run_e2e_case.sh" --wine "$0" "$2" > "$3/$name.out" 2>&1 || touch "$3/$name.failed"' \
    "$exe" "$tests_dir" {} "$results" || true

failed=0
for report in "$results"/*.failed; do
  [[ -e "$report" ]] || continue
  cat "${report%.failed}.out"
  failed=$((failed + 1))
done
echo "Under wine: $((${#cases[@]} - failed)) of ${#cases[@]} whole-run cases passed" \
  "in $((SECONDS - start)) s."
[[ $failed -eq 0 ]]
