#!/usr/bin/env bash
# Checks the manual page: it renders without a single warning, has the
# sections a manual page has, and describes every option the program's own
# usage text lists, so that the two cannot drift apart.
#
#   check_man_page.sh <boardxlate binary> <manual page>
#
# Ends with status 77 (the test is skipped) when groff is not installed.
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 <boardxlate binary> <manual page>" >&2
  exit 2
fi
binary=$1
page=$2

if ! command -v groff >/dev/null 2>&1; then
  echo "groff is not installed; skipped"
  exit 77
fi

failed=0

warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1) || { echo "groff failed on $page"; failed=1; }
if [[ -n "$warnings" ]]; then
  echo "groff warns about $page:"
  echo "$warnings"
  failed=1
fi

for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES EXAMPLES "SEE ALSO"; do
  if ! grep -Eq "^\.SH \"?$section\"?\$" "$page"; then
    echo "section $section is missing"
    failed=1
  fi
done

# The OPTIONS section as text, one option per tagged paragraph.
options_text=$(groff -man -Tascii -P-cbou "$page" 2>/dev/null |
  sed -n '/^OPTIONS$/,/^[A-Z][A-Z ]*$/p')

# Every word of the usage text's option lines ("  -o FILE  ...",
# "  -h, --help  ...") must open a paragraph of the OPTIONS section.
usage=$("$binary" --help)
words=$(printf '%s\n' "$usage" | sed -n -E 's/^  (-[^ ,]+(, -[^ ,]+)*).*/\1/p' | tr -d ',' | tr ' ' '\n')
if [[ -z "$words" ]]; then
  echo "the usage text lists no options"
  failed=1
fi
for word in $words; do
  if ! printf '%s\n' "$options_text" | grep -Eq -- "^ +([^ ]+, )*${word}( |,|\$)"; then
    echo "option $word of the usage text is not described in the OPTIONS section"
    failed=1
  fi
done

if [[ $failed -ne 0 ]]; then
  echo "manual page check FAILED"
  exit 1
fi
echo "manual page check passed: $(echo $words)"
