#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs the Debian package of this build folder on this machine, runs the installed
# /usr/bin/korvani as root and as a normal user, as on the handset and as a desktop
# application, and purges the package again: the runs leave the installed tree as it was and
# the user's home gains only what the user chose, and the purge leaves nothing of the package.
#
# The package is always purged on the way out. When another telvessa package is installed
# already the test is skipped, so that nobody's own install is removed.
#
# Usage: install.sh BUILD_DIR SOURCE_DIR FAKE_PLAYER WORK_DIR
set -euo pipefail
build=$1
source=$2
fake_player=$3
work=$4
# shellcheck source-path=SCRIPTDIR source=tools.sh
. "$source/tests/packaging/tools.sh"

if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null || ! sudo -n true 2>/dev/null; then
        skip_test "installing a package needs root or sudo without a password"
    fi
    exec sudo -n bash "$0" "$@"
fi

need_tools cpack:cmake dpkg-deb:dpkg apt-get:apt setpriv:util-linux flock:util-linux \
    Xvfb:xvfb xdotool:xdotool xprop:x11-utils

prefix=/usr/lib/telvessa
user=nobody
group=nogroup
if ! getent passwd "$user" >/dev/null || ! getent group "$group" >/dev/null; then
    skip_test "no user $user or group $group to run the program as"
fi
# The runs keep the shipped Enabled = auto (the installed file must stay as packaged), which
# off the handset is the desktop mode on every platform; a machine with the handset's card
# folder is skipped.
[ ! -e /mmc/mmca1 ] || skip_test "/mmc/mmca1 exists: this machine counts as a handset"

rm -rf "$work"
mkdir -p "$work"
echo "== cpack"
deb=$(build_deb "$build" "$work")
echo "$deb"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")

apt_get() {
    env DEBIAN_FRONTEND=noninteractive \
        apt-get -o DPkg::Lock::Timeout=300 -y --no-install-recommends "$@"
}
package_status() {
    dpkg-query -W -f='${db:Status-Status}' telvessa 2>/dev/null || true
}

# Other checkouts on this machine may run this test at the same time: one at a time. The
# marker says that this test installed the package: a run killed before it could purge (a
# timeout) is cleared up by the next one, while a package installed otherwise is left alone.
exec 9>/run/lock/telvessa-packaging-install.lock
flock -w 600 9 || fail "another install test holds the lock"
marker=/run/lock/telvessa-packaging-install.installed
if [ -e "$marker" ] && [ -n "$(package_status)" ] && [ "$(package_status)" != not-installed ]; then
    echo "Purging the package that an interrupted run of this test left installed"
    apt_get purge telvessa >"$work/purge-left.log" 2>&1 ||
        { cat "$work/purge-left.log"; fail "could not purge the package left installed"; }
fi
rm -f "$marker"
status=$(package_status)
case $status in
'' | not-installed) ;;
*) skip_test "a telvessa package is on this machine already ($status); it stays as it is" ;;
esac

# Everything the runs use lives in one folder that every user may enter.
tmp=$(mktemp -d /tmp/telvessa-install.XXXXXX)
chmod 755 "$tmp"
installed=false
xserver=
program=
cleanup() {
    local rc=$?
    [ -z "$program" ] || kill -KILL "$program" 2>/dev/null || true
    [ -z "$xserver" ] || { kill "$xserver" 2>/dev/null && wait "$xserver" 2>/dev/null; } || true
    if $installed; then
        apt_get purge telvessa >"$work/purge-on-exit.log" 2>&1 ||
            { cat "$work/purge-on-exit.log"; echo "FAIL: could not purge telvessa" >&2; rc=1; }
        [ "$rc" -ne 0 ] || rm -f "$marker"
    fi
    rm -rf "$tmp"
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# The programs the runs start: a copy each, where the normal user may run them.
mkdir "$tmp/bin" "$tmp/media"
cp "$fake_player" "$tmp/bin/fake_player"
cp "$source/tests/standins/busybox" "$source/tests/standins/pmtool" "$tmp/bin/"
chmod 755 "$tmp"/bin/*
media=$tmp/media/clip.avi
echo "not really a video" >"$media"
chmod -R a+rX "$tmp/bin" "$tmp/media"

echo "== install"
installed=true
touch "$marker"
apt_get install "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "install"; }
[ "$(dpkg-query -W -f='${Version}' telvessa)" = "$version" ] || fail "installed version"
dpkg -L telvessa | sort >"$work/package-paths"

# The installed tree in full: every entry with its kind, mode, owner, size and time.
tree_listing() {
    find "$prefix" -printf '%y %m %u:%g %s %T@ %p -> %l\n' | sort
}
tree_listing >"$work/tree-before"
grep -qx "$prefix" "$work/package-paths" || fail "dpkg -L does not list $prefix"

# Per user: a home of its own, a runtime folder as a session has one, a folder for logs.
make_user_folders() { # NAME OWNER
    mkdir -m 700 "$tmp/home-$1" "$tmp/run-$1"
    mkdir -m 755 "$tmp/log-$1"
    chown "$2" "$tmp/home-$1" "$tmp/run-$1" "$tmp/log-$1"
}
make_user_folders root root:root
make_user_folders "$user" "$user:$group"

home_listing() { # NAME
    (cd "$tmp/home-$1" && find . -mindepth 1 -printf '%y %p\n' | sort)
}

echo "== X server"
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 800x600x24 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
xserver=$!
for _ in $(seq 300); do
    grep -q . "$work/display" && break
    kill -0 "$xserver" 2>/dev/null || { cat "$work/xvfb.log"; fail "Xvfb ended"; }
    sleep 0.1
done
display=:$(head -n 1 "$work/display")
[ "$display" != : ] || fail "Xvfb reported no display"

# start_korvani NAME PLATFORM LOG ARGUMENT...
#   Starts the installed program as user NAME (root or the normal user) in an environment of
#   its own, as a login would give it, with the recording fake player; sets program.
start_korvani() {
    local name=$1 platform=$2 log=$3 as=() sanitizer=() var
    shift 3
    [ "$name" = root ] || as=(setpriv --reuid="$user" --regid="$group" --clear-groups)
    # A sanitized build keeps its settings (its suppressions above all) in the clean environment.
    for var in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
        [ -z "${!var:-}" ] || sanitizer+=("$var=${!var}")
    done
    "${as[@]}" env -i "${sanitizer[@]}" PATH="$tmp/bin:/usr/bin:/bin" HOME="$tmp/home-$name" \
        LANG=C.UTF-8 \
        USER="$name" LOGNAME="$name" XDG_RUNTIME_DIR="$tmp/run-$name" \
        QT_QPA_PLATFORM="$platform" DISPLAY="$display" \
        DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
        DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent \
        TELVESSA_STANDIN_LOG="$log" \
        /usr/bin/korvani -p "$tmp/bin/fake_player" "$@" >"$log.out" 2>"$log.err" &
    program=$!
}

show_run() { cat "$1.err" "$1" 2>/dev/null || true; }

wait_for_ready() { # LOG
    for _ in $(seq 300); do
        grep -qx READY "$1" 2>/dev/null && return 0
        kill -0 "$program" 2>/dev/null || { show_run "$1"; fail "korvani ended early"; }
        sleep 0.1
    done
    show_run "$1"
    fail "the player did not start"
}

# Ends the program with SIGTERM once it handles the signal (which it does once its player
# runs) and checks that it stopped the player and ended with status 0.
stop_korvani() { # LOG
    local mask status=0
    for _ in $(seq 300); do
        mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$program/status" 2>/dev/null || true)
        [ -n "$mask" ] && (((0x$mask >> 14) & 1)) && break
        sleep 0.1
    done
    kill -TERM "$program"
    for _ in $(seq 300); do
        kill -0 "$program" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$program" 2>/dev/null && { show_run "$1"; fail "korvani did not end on SIGTERM"; }
    wait "$program" || status=$?
    program=
    [ "$status" -eq 0 ] || { show_run "$1"; fail "korvani ended with status $status"; }
    grep '^IN ' "$1" | grep -qF 'quit\n' || { show_run "$1"; fail "the player was not sent quit"; }
}

player_args() { # LOG
    sed -n 's/^ARG [0-9]* //p' "$1" | tr '\n' ' '
}

# The desktop form hands the file to the player once and leaves the player the user's HOME.
check_desktop_player() { # LOG NAME
    local args count
    args=$(player_args "$1")
    count=$(sed -n 's/^ARG [0-9]* //p' "$1" | grep -cxF -- "$media" || true)
    if [[ $args != "mplayer -slave "* ]] || [ "$count" -ne 1 ]; then
        show_run "$1"
        fail "player arguments: $args"
    fi
    grep -qxF "HOME $tmp/home-$2" "$1" || { show_run "$1"; fail "the player's HOME"; }
}

# Sets window to the window of the program's own process, and checks that it has the class
# that the menu entry names.
check_window_class() { # LOG
    local class wanted
    for _ in $(seq 300); do
        window=$(DISPLAY=$display xdotool search --onlyvisible --pid "$program" 2>/dev/null |
            head -n 1) && [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { show_run "$1"; fail "no window of the program"; }
    class=$(DISPLAY=$display xprop -id "$window" WM_CLASS | sed 's/.*, "\(.*\)"$/\1/')
    wanted=$(sed -n 's/^StartupWMClass=//p' /usr/share/applications/telvessa.desktop)
    [ "$class" = "$wanted" ] || fail "window class '$class'; the menu entry names '$wanted'"
}

echo "== version without a display"
out=$(setpriv --reuid="$user" --regid="$group" --clear-groups env -i PATH=/usr/bin:/bin \
    HOME="$tmp/home-$user" /usr/bin/korvani --version) || fail "korvani --version"
[ "$out" = "korvani $version" ] || fail "korvani --version printed: $out"

for name in root "$user"; do
    log=$tmp/log-$name/offscreen
    echo "== $name, without a window system (offscreen): korvani FILE"
    start_korvani "$name" offscreen "$log" "$media"
    wait_for_ready "$log"
    # Still the desktop form, with no window to draw into and no handset command.
    check_desktop_player "$log" "$name"
    ! grep -q -- -wid "$log" || { show_run "$log"; fail "the player was given a window"; }
    stop_korvani "$log"
    ! grep -qE '^(busybox|pmtool) ' "$log" || { show_run "$log"; fail "a handset command ran"; }

    log=$tmp/log-$name/desktop
    echo "== $name, as a desktop application (xcb): korvani FILE"
    start_korvani "$name" xcb "$log" "$media"
    wait_for_ready "$log"
    check_desktop_player "$log" "$name"
    check_window_class "$log"
    stop_korvani "$log"
    [ -z "$(home_listing "$name")" ] ||
        fail "a FILE run wrote into the home of $name: $(home_listing "$name")"
done

echo "== $user, as a desktop application: a file chosen in the browser"
log=$tmp/log-$user/browser
start_korvani "$user" xcb "$log" -d "$tmp/media"
check_window_class "$log"
DISPLAY=$display xdotool windowfocus --sync "$window" key Return ||
    fail "xdotool could not type into the browser"
wait_for_ready "$log"
check_desktop_player "$log" "$user"
stop_korvani "$log"
# The one thing stored: the folder the user chose from, in the user's own settings file.
expected=$(printf '%s\n' "d ./.config" "d ./.config/telvessa" \
    "f ./.config/telvessa/Telvessa.ini")
[ "$(home_listing "$user")" = "$expected" ] ||
    fail "the user's home after choosing a file: $(home_listing "$user")"
user_file=$tmp/home-$user/.config/telvessa/Telvessa.ini
[ "$(stat -c %U "$user_file")" = "$user" ] || fail "the user's settings belong to another user"
grep -qE "^[A-Za-z]+ *= *$tmp/media\$" "$user_file" ||
    fail "the user's settings do not hold the folder: $(cat "$user_file")"

echo "== the installed tree after the runs"
tree_listing >"$work/tree-after"
diff "$work/tree-before" "$work/tree-after" || fail "the runs changed $prefix"
dpkg --verify telvessa || fail "dpkg --verify reports changed files of the package"

echo "== purge"
apt_get purge telvessa >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "purge"; }
installed=false
rm -f "$marker"
status=$(package_status)
[ -z "$status" ] || [ "$status" = not-installed ] || fail "after the purge telvessa is $status"
[ ! -e "$prefix" ] || fail "$prefix is left: $(find "$prefix")"
# Every path the package had is gone, but for folders that other packages share with it.
left=()
while read -r path; do
    [ -e "$path" ] || [ -L "$path" ] || continue
    if [ -d "$path" ] && [ ! -L "$path" ] && dpkg -S "$path" >/dev/null 2>&1; then
        continue
    fi
    left+=("$path")
done <"$work/package-paths"
[ ${#left[@]} -eq 0 ] || fail "left after the purge: ${left[*]}"
echo "PASS"
