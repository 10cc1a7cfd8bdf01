#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the Debian package from this build folder and checks it as a user meets it: the
# package's fields and file list, lintian, the menu and AppStream entries, and a real start of
# the unpacked /usr/bin/korvani with the recording fake player in place of mplayer.
#
# Usage: deb.sh BUILD_DIR SOURCE_DIR FAKE_PLAYER WORK_DIR
set -euo pipefail
build=$1
source=$2
fake_player=$3
work=$4
# shellcheck source-path=SCRIPTDIR source=tools.sh
. "$source/tests/packaging/tools.sh"

need_tools cpack:cmake dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev lintian:lintian \
    desktop-file-validate:desktop-file-utils appstreamcli:appstream

rm -rf "$work"
mkdir -p "$work"
prefix=/usr/lib/telvessa

echo "== cpack"
deb=$(build_deb "$build" "$work")
echo "$deb"

echo "== fields"
field() { dpkg-deb --field "$deb" "$1"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
[ "$(field Package)" = telvessa ] || fail "package name: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version $(field Version), the project's is $version"
[ "$(field Section)" = video ] || fail "section: $(field Section)"
maintainer=$(field Maintainer)
[[ $maintainer == "Telvessa developers <"*">" ]] || fail "maintainer: $maintainer"
depends=$(field Depends)
echo "Depends: $depends"
# The player, the font its on-screen menu is set to, and the shared libraries the program
# links by their versioned names, nothing else (no pin to one Qt build).
IFS=',' read -ra entries <<<"$depends"
names=()
for entry in "${entries[@]}"; do
    name=$(awk '{print $1}' <<<"$entry")
    names+=("$name")
    [[ $name == mplayer || $name == fonts-dejavu-core || $name == lib* ]] ||
        fail "unexpected dependency: $entry"
done
for needed in mplayer fonts-dejavu-core libqt6core6 libqt6gui6 libqt6widgets6; do
    [[ " ${names[*]} " == *" $needed "* ]] || fail "no dependency on $needed"
done

echo "== files"
dpkg-deb --contents "$deb" | tee "$work/contents" | awk '{print $6}' >"$work/files"
for file in \
    ./usr/bin/korvani \
    .$prefix/bin/korvani .$prefix/bin/mplayer \
    .$prefix/bin/.mplayer/config .$prefix/bin/.mplayer/desktop.conf \
    .$prefix/bin/.mplayer/menu.conf \
    .$prefix/Telvessa.ini .$prefix/mplayer_big_usr.png \
    .$prefix/img/play.png .$prefix/img/about.png .$prefix/img/exit.png \
    .$prefix/lng/en.lng \
    ./usr/share/applications/telvessa.desktop \
    ./usr/share/metainfo/org.example.telvessa.metainfo.xml \
    ./usr/share/icons/hicolor/48x48/apps/telvessa.png \
    ./usr/share/icons/hicolor/128x128/apps/telvessa.png \
    ./usr/share/icons/hicolor/scalable/apps/telvessa.svg \
    ./usr/share/man/man1/korvani.1.gz \
    ./usr/share/doc/telvessa/copyright ./usr/share/doc/telvessa/changelog.gz; do
    grep -qxF "$file" "$work/files" || fail "the package lacks $file"
done
stray=$(grep -vE "^\./(usr/|usr/bin/(korvani)?|usr/lib/|usr/lib/telvessa/.*|usr/share/|\
usr/share/applications/.*|usr/share/metainfo/.*|usr/share/icons/(hicolor/.*)?|\
usr/share/man/(man1/.*)?|usr/share/doc/(telvessa/.*)?)$" "$work/files" || true)
[ -z "$stray" ] || fail "files outside the package's places: $stray"

echo "== lintian"
allow_root=()
[ "$(id -u)" -eq 0 ] && allow_root=(--allow-root)
lintian "${allow_root[@]}" --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
! grep -q '^E:' "$work/lintian.log" || fail "lintian reports errors"

root=$work/root
dpkg-deb --extract "$deb" "$root"

echo "== desktop-file-validate"
desktop-file-validate "$root/usr/share/applications/telvessa.desktop" >"$work/desktop.log" 2>&1 ||
    { cat "$work/desktop.log"; fail "desktop-file-validate failed"; }
cat "$work/desktop.log"
! grep -qi 'error' "$work/desktop.log" || fail "desktop-file-validate reports errors"

echo "== appstreamcli validate-tree"
# The AppStream entry together with the menu entry and the icons it leads to.
appstreamcli validate-tree --no-net "$root" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log"; fail "appstreamcli rejects the package's tree"; }
cat "$work/appstream.log"

echo "== changelog"
zcat "$root/usr/share/doc/telvessa/changelog.gz" | head -n 1 | grep -qF "telvessa ($version)" ||
    fail "the changelog's latest entry is not for $version"

echo "== unpacked program"
# The package's player is the system's mplayer, through a relative link.
link=$(readlink "$root$prefix/bin/mplayer")
[ "$(realpath -m -s "$prefix/bin/$link")" = /usr/bin/mplayer ] || fail "player link: $link"
launcher=$root/usr/bin/korvani
grep -qxF "exec $prefix/bin/korvani \"\$@\"" "$launcher" || fail "launcher: $(cat "$launcher")"

# The launcher names the installed program by its full path. For this run a copy of it points
# into the unpacked tree instead, and the fake player takes the real player's place.
sed "s#$prefix/#$root$prefix/#" "$launcher" >"$work/korvani"
chmod +x "$work/korvani"
ln -sfn "$fake_player" "$root$prefix/bin/mplayer"
# The handset mode, whose player arguments and HOME are fixed, in this copy of the tree only.
sed -i 's/^Enabled = auto$/Enabled = false/' "$root$prefix/Telvessa.ini"
grep -qx 'Enabled = false' "$root$prefix/Telvessa.ini" || fail "no Enabled = auto in Telvessa.ini"

export PATH="$source/tests/standins:$PATH"
export QT_QPA_PLATFORM=offscreen
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
export TELVESSA_STANDIN_LOG=$work/log
mkdir "$work/media"
media=$work/media/clip.avi
echo "not really a video" >"$media"
cd "$work"

# The launcher hands back the program's own status: a bad option ends it with 255.
status=0
"$work/korvani" -x >"$work/bad.out" 2>"$work/bad.err" || status=$?
[ "$status" -eq 255 ] || { cat "$work/bad.err"; fail "bad option: status $status, not 255"; }
grep -q '^Usage: korvani' "$work/bad.err" || fail "no usage line: $(cat "$work/bad.err")"

"$work/korvani" "$media" >"$work/korvani.out" 2>"$work/korvani.err" &
program=$!
stop_program() { kill -KILL "$program" 2>/dev/null || true; }
trap stop_program EXIT
show_run() { cat "$work/korvani.err" "$work/log" 2>/dev/null || true; }
for _ in $(seq 300); do
    grep -qx READY "$work/log" 2>/dev/null && break
    kill -0 "$program" 2>/dev/null || { show_run; fail "korvani ended before the player started"; }
    sleep 0.1
done
grep -qx READY "$work/log" || { show_run; fail "the player did not start"; }

# The launcher replaced itself with the program, so the program receives the signals.
[ "$(readlink -f "/proc/$program/exe")" = "$(realpath "$root$prefix/bin/korvani")" ] ||
    fail "the launcher's process runs $(readlink -f "/proc/$program/exe")"
expected=$(printf 'ARG 0 mplayer\nARG 1 -slave\nARG 2 %s\nARG 3 %s' "$media" "$media")
[ "$(grep '^ARG ' "$work/log")" = "$expected" ] ||
    { show_run; fail "player arguments differ from: $expected"; }
grep -qxF "HOME $root$prefix/bin/" "$work/log" || { show_run; fail "the player's HOME"; }

# The program takes SIGTERM over only once the player runs; wait until it has.
catches_sigterm() {
    local mask
    mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$program/status" 2>/dev/null) || return 1
    [ -n "$mask" ] && (((0x$mask >> 14) & 1))
}
for _ in $(seq 300); do
    catches_sigterm && break
    sleep 0.1
done
catches_sigterm || { show_run; fail "korvani does not handle SIGTERM"; }
kill -TERM "$program"
status=0
for _ in $(seq 300); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$program" 2>/dev/null && { show_run; fail "korvani did not end on SIGTERM"; }
wait "$program" || status=$?
trap - EXIT
[ "$status" -eq 0 ] || { show_run; fail "korvani ended with status $status after SIGTERM"; }
grep '^IN ' "$work/log" | grep -qF 'quit\n' || { show_run; fail "the player was not sent quit"; }
echo "PASS"
