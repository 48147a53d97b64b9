#!/usr/bin/env bash
# Runs a test binary under its own Xvfb server and, with --dbus, its own
# session bus. With --atspi the session bus also gets its own accessibility
# bus (at-spi2-core) and Qt exposes the test's widgets on it. Without Xvfb the
# binary runs as is and its X11 tests skip.
set -u
use_dbus=0
use_atspi=0
if [[ "${1:-}" == "--dbus" ]]; then
    use_dbus=1
    shift
elif [[ "${1:-}" == "--atspi" ]]; then
    use_dbus=1
    use_atspi=1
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

runtime_dir=""
if ((use_atspi)); then
    # The accessibility bus socket goes under XDG_RUNTIME_DIR: one per run, so
    # parallel runs never share a bus.
    runtime_dir=$(mktemp -d)
    export XDG_RUNTIME_DIR="$runtime_dir"
    export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
fi

if ((use_dbus)) && command -v dbus-run-session >/dev/null 2>&1; then
    if ((use_atspi)); then
        # Start the accessibility bus and its registry before the binary: Qt
        # looks for the bus once at start-up, and the registry takes longer to
        # start than a reader waits for an answer. When they cannot start, the
        # binary runs anyway and its accessibility tests skip.
        dbus-run-session -- bash -c '
            address=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
                org.a11y.Bus.GetAddress 2>/dev/null | tr -d " ")
            [[ -n "$address" ]] && dbus-send --bus="$address" --print-reply --dest=org.a11y.atspi.Registry \
                /org/a11y/atspi/accessible/root org.a11y.atspi.Accessible.GetChildren >/dev/null 2>&1
            exec "$@"' bash "$@"
    else
        dbus-run-session -- "$@"
    fi
else
    "$@"
fi
rc=$?
[[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
[[ -n "$runtime_dir" ]] && rm -rf "$runtime_dir"
exit $rc
