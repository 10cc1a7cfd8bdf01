#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The AppStream entry as the build makes it is valid without the network and says what the
# package holds: the menu entry it launches, the command, the media types of that entry, the
# project's version and licence, and screenshots that docs/screenshots has.
#
# Usage: metainfo.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
# shellcheck source-path=SCRIPTDIR source=tools.sh
. "$source/tests/packaging/tools.sh"
need_tools appstreamcli:appstream xmllint:libxml2-utils

entry=$build/packaging/telvessa.metainfo.xml
[ -f "$entry" ] || fail "the build made no $entry"
appstreamcli validate --no-net --pedantic "$entry" || fail "appstreamcli rejects $entry"

value() { xmllint --xpath "string($1)" "$entry"; }
values() { xmllint --xpath "$1" "$entry" 2>/dev/null | sed -e 's/<[^>]*>/\n/g' | sed '/^$/d'; }

[ "$(value /component/@type)" = desktop-application ] || fail "not a desktop application"
[ "$(value /component/project_license)" = GPL-2.0-or-later ] ||
    fail "project licence $(value /component/project_license)"
grep -q '^License: GPL-2+$' "$source/data/packaging/copyright" ||
    fail "the package's copyright file names another licence"
[ -n "$(value /component/metadata_license)" ] || fail "no metadata licence"

desktop=$(value "/component/launchable[@type='desktop-id']")
[ -f "$source/data/packaging/$desktop" ] || fail "launchable $desktop is not the menu entry"
[ "$(value /component/name)" = "$(sed -n 's/^Name=//p' "$source/data/packaging/$desktop")" ] ||
    fail "the name differs from the menu entry's"
[ "$(value /component/provides/binary)" = korvani ] || fail "provides binary $(value /component/provides/binary)"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
[ "$(value '/component/releases/release[1]/@version')" = "$version" ] ||
    fail "latest release $(value '/component/releases/release[1]/@version'), the project's is $version"

listed=$(values /component/provides/mediatype | sort)
wanted=$(sed -n 's/^MimeType=//p' "$source/data/packaging/$desktop" | tr ';' '\n' | sed '/^$/d' | sort)
[ -n "$listed" ] || fail "provides no media types"
[ "$listed" = "$wanted" ] ||
    fail "media types differ from $desktop: $(diff <(echo "$wanted") <(echo "$listed") | tr '\n' ' ')"

shots=$(values '/component/screenshots/screenshot/image')
[ -n "$shots" ] || fail "no screenshots"
[ "$(xmllint --xpath "count(/component/screenshots/screenshot[@type='default'])" "$entry")" = 1 ] ||
    fail "not exactly one default screenshot"
for url in $shots; do
    [[ $url == https://* ]] || fail "screenshot $url is no web address"
    [ -f "$source/docs/screenshots/${url##*/}" ] || fail "docs/screenshots has no ${url##*/} ($url)"
done
[ "$(xmllint --xpath 'count(/component/screenshots/screenshot[not(caption)])' "$entry")" = 0 ] ||
    fail "a screenshot without a caption"
echo "PASS: $(wc -l <<<"$listed") media types, $(wc -w <<<"$shots") screenshots"
