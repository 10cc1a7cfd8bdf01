# shellcheck shell=bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Sourced by the packaging tests.
#
# need_tools NEED:PACKAGE ...
#   NEED is a command, or an absolute path for a data file. The packages of whatever is missing
#   are installed with apt-get (through sudo when not root); when that cannot be done the test
#   is skipped: exit 77, which the test is registered to report as skipped.
need_tools() {
    local pair missing=() packages=()
    for pair in "$@"; do
        have_tool "${pair%%:*}" || { missing+=("${pair%%:*}"); packages+=("${pair#*:}"); }
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null || ! sudo -n true 2>/dev/null; then
            skip_test "missing ${missing[*]}; cannot install ${packages[*]} (not root, no sudo)"
        fi
        sudo=(sudo -n)
    fi
    echo "Installing ${packages[*]} for ${missing[*]}"
    # Another test may be installing at the same moment: wait for the package lock.
    local apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive
               apt-get -o DPkg::Lock::Timeout=300 -y -qq --no-install-recommends)
    { "${apt[@]}" update && "${apt[@]}" install "${packages[@]}"; } >/dev/null 2>&1 ||
        skip_test "missing ${missing[*]}; apt-get could not install ${packages[*]}"
    for pair in "$@"; do
        have_tool "${pair%%:*}" ||
            skip_test "${pair%%:*} still missing after installing ${pair#*:}"
    done
}

# build_deb BUILD_DIR WORK_DIR
#   Builds the Debian package of BUILD_DIR with cpack into WORK_DIR/out and prints its full
#   path; the test fails unless exactly one package comes out.
build_deb() {
    cpack -G DEB --config "$1/CPackConfig.cmake" -B "$2/out" >"$2/cpack.log" 2>&1 ||
        { cat "$2/cpack.log" >&2; fail "cpack could not build the package"; }
    local debs=("$2"/out/*.deb)
    if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
        fail "expected one package, got: ${debs[*]}"
    fi
    realpath "${debs[0]}"
}

have_tool() {
    case $1 in
    /*) [ -e "$1" ] ;;
    *) command -v "$1" >/dev/null ;;
    esac
}

skip_test() {
    echo "SKIPPED: $*"
    exit 77
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
