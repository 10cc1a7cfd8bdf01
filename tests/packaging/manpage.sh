#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The manual page renders without a warning and documents every option the program parses.
#
# Usage: manpage.sh SOURCE_DIR
set -euo pipefail
source=$1
# shellcheck source-path=SCRIPTDIR source=tools.sh
. "$source/tests/packaging/tools.sh"
need_tools man:man-db

page=$source/data/packaging/korvani.1
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
MANWIDTH=80 man --warnings -l "$page" >"$out" 2>"$err" || { cat "$err"; fail "man failed"; }
[ ! -s "$err" ] || { cat "$err"; fail "man warns about $page"; }
grep -q 'EXIT STATUS' "$out" || fail "the rendered page has no EXIT STATUS"

# The option letters as the program hands them to getopt.
optstring=$(grep -hoE 'getopt(_long)?\([^"]*"[^"]*"' "$source"/src/*/*.cpp | sed 's/.*"\(.*\)"/\1/' |
    head -n 1)
[ -n "$optstring" ] || fail "cannot find the program's option string in src/"
letters=$(tr -d '+:' <<<"$optstring" | fold -w1)
options=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$page")
for letter in $letters; do
    grep -qE "^\.BI? \\\\-$letter( |$)" <<<"$options" ||
        fail "OPTIONS does not describe -$letter (option string $optstring)"
done
# The long options, from the program's table of them.
long=$(sed -n '/option longOptions\[\]/,/};/p' "$source"/src/*/*.cpp | grep -oE '\{"[a-z-]+"' |
    tr -d '{"')
[ -n "$long" ] || fail "cannot find the program's long options in src/"
for name in $long; do
    grep -qE "^\.B \\\\-\\\\-$name$" <<<"$options" || fail "OPTIONS does not describe --$name"
done
echo "PASS: options $(tr '\n' ' ' <<<"$letters $long")"
