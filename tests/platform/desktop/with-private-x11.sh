#!/usr/bin/env bash
# Runs a test binary under its own Xvfb server and, with --dbus, its own
# session bus. Without Xvfb the binary runs as is and its X11 tests skip.
set -u
use_dbus=0
if [[ "${1:-}" == "--dbus" ]]; then
    use_dbus=1
    shift
fi
unset WAYLAND_DISPLAY
export XDG_SESSION_TYPE=x11

xvfb_pid=""
if command -v Xvfb >/dev/null 2>&1; then
    display_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$display_file" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 1 200); do
        [[ -s "$display_file" ]] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.02
    done
    if [[ -s "$display_file" ]]; then
        export DISPLAY=":$(head -n1 "$display_file")"
        export QT_QPA_PLATFORM=xcb
    else
        unset DISPLAY
        xvfb_pid=""
    fi
    rm -f "$display_file"
else
    unset DISPLAY
fi

if ((use_dbus)) && command -v dbus-run-session >/dev/null 2>&1; then
    dbus-run-session -- "$@"
else
    "$@"
fi
rc=$?
[[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
exit $rc
