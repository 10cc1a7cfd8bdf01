#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The menu entry is valid; it hands every chosen file to one run (%F) and names the window
# class the program's windows carry, so that docks match those windows to the entry; its MIME
# types are exactly those of the file names that the shipped settings make the file browser
# list, so "Open with" offers Telvessa for those files.
#
# Usage: desktop.sh SOURCE_DIR
set -euo pipefail
source=$1
# shellcheck source-path=SCRIPTDIR source=tools.sh
. "$source/tests/packaging/tools.sh"
globs=/usr/share/mime/globs2
need_tools desktop-file-validate:desktop-file-utils $globs:shared-mime-info

entry=$source/data/packaging/telvessa.desktop
report=$(desktop-file-validate "$entry" 2>&1) || { echo "$report"; fail "invalid $entry"; }
[ -z "$report" ] || echo "$report"

key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key Exec)" = "korvani %F" ] || fail "Exec is '$(key Exec)', not 'korvani %F'"
# The class of our windows on X: the program's file name, which the launcher keeps.
[ "$(key StartupWMClass)" = korvani ] || fail "StartupWMClass is '$(key StartupWMClass)'"

listed=$(sed -n 's/^MimeType=//p' "$entry" | tr ';' '\n' | sed '/^$/d' | tr '[:upper:]' '[:lower:]' | sort -u)
[ -n "$listed" ] || fail "no MimeType in $entry"
patterns=$(sed -n 's/^[[:space:]]*\(Audio\|Video\)[[:space:]]*=//p' "$source/data/Telvessa.ini")
[ -n "$patterns" ] || fail "no Audio or Video patterns in data/Telvessa.ini"

wanted=""
for pattern in $patterns; do
    # globs2 lines: weight:type:glob[:flags]; file names match without regard to case here.
    types=$(awk -F: -v glob="$pattern" 'tolower($3) == tolower(glob) {print tolower($2)}' $globs)
    [ -n "$types" ] || fail "the MIME database knows no type for $pattern"
    wanted+="$types"$'\n'
done
wanted=$(sed '/^$/d' <<<"$wanted" | sort -u)

absent=$(comm -23 <(echo "$wanted") <(echo "$listed") | tr '\n' ' ')
[ -z "$absent" ] || fail "MimeType lacks: $absent"
extra=$(comm -13 <(echo "$wanted") <(echo "$listed") | tr '\n' ' ')
[ -z "$extra" ] || fail "MimeType lists types of no pattern in Telvessa.ini: $extra"
echo "PASS: $(wc -l <<<"$listed") MIME types for $(wc -w <<<"$patterns") patterns"
