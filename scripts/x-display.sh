# shellcheck shell=bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A private X display with a window manager, for the scripts that run the program on one.
# Source it, call start_display, and end both with stop_display (from an EXIT trap).

display_xvfb=""
display_wm=""

# start_display GEOMETRY LOGS: Xvfb with one screen of GEOMETRY (WIDTHxHEIGHTxDEPTH) and openbox
# on it; DISPLAY names it, exported. LOGS is a folder: xvfb.log and openbox.log go there.
# Fails, with the log on standard error, when either does not come up.
start_display() {
    local geometry=$1 logs=$2
    # The server picks a free display and writes its number to descriptor 3 once it takes
    # connections. -noreset: without it the server resets whenever its last client leaves, and
    # a client that connects meanwhile fails.
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "$geometry" 3>"$logs/display" \
        2>"$logs/xvfb.log" &
    display_xvfb=$!
    for _ in $(seq 300); do
        grep -q . "$logs/display" 2>/dev/null && break
        kill -0 "$display_xvfb" 2>/dev/null || break
        sleep 0.1
    done
    if ! grep -q . "$logs/display" 2>/dev/null; then
        echo "Xvfb did not start:" >&2
        cat "$logs/xvfb.log" >&2
        return 1
    fi
    DISPLAY=":$(head -n 1 "$logs/display")"
    export DISPLAY
    openbox >"$logs/openbox.log" 2>&1 &
    display_wm=$!
    for _ in $(seq 300); do
        wmctrl -m >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "openbox did not start:" >&2
    cat "$logs/openbox.log" >&2
    return 1
}

# Ends the window manager and the server, when they were started, and waits until both are
# gone, so that a display started next does not meet them.
stop_display() {
    local pid
    for pid in $display_wm $display_xvfb; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    display_wm=""
    display_xvfb=""
}
