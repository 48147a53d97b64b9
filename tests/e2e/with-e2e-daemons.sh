#!/usr/bin/env bash
# Runs an end-to-end test binary with every daemon the real app needs, all
# private to this run: a home of its own (HOME and the XDG folders), a sound
# server whose speakers play a 440 Hz tone (their monitor is the system audio)
# and whose microphone ("mic") hears 880 Hz (a remapped monitor: unlike the
# sine source module it delivers small, steady fragments as real microphones
# do, which the meeting mixer needs), an Xvfb server, a session bus with
# the accessibility bus and an unlocked GNOME Keyring. Everything is stopped
# and removed when the binary ends, fails or is interrupted.
#
#   with-e2e-daemons.sh <binary> [arguments]
#
# Exits 77 (the test's skip) when a daemon cannot be started here.
set -u
work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-e2e.XXXXXX")
chmod 700 "$work"
pulse_pid=""
xvfb_pid=""
cleanup() {
    for pid in $pulse_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

missing=""
for tool in Xvfb dbus-run-session dbus-send pulseaudio pactl gnome-keyring-daemon; do
    command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
if [[ -n "$missing" ]]; then
    echo "SKIPPED: the end-to-end test needs:$missing" >&2
    exit 77
fi

export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config"
export XDG_CACHE_HOME="$HOME/.cache" XDG_STATE_HOME="$HOME/.local/state"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY PULSE_SERVER DBUS_SESSION_BUS_ADDRESS
export XDG_SESSION_TYPE=x11

# The sound server.
export PULSE_RUNTIME_PATH="$XDG_RUNTIME_DIR/pulse"
mkdir -p "$PULSE_RUNTIME_PATH"
cat >"$work/pulse.pa" <<'CFG'
load-module module-native-protocol-unix
load-module module-null-sink sink_name=speakers
load-module module-sine sink=speakers frequency=440
load-module module-null-sink sink_name=micfeed
load-module module-sine sink=micfeed frequency=880
load-module module-remap-source master=micfeed.monitor source_name=mic source_properties=device.description=Mic
set-default-sink speakers
set-default-source mic
CFG
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no --system=false \
    -F "$work/pulse.pa" >"$work/pulse.log" 2>&1 &
pulse_pid=$!
for _ in $(seq 1 300); do
    pactl info >/dev/null 2>&1 && break
    kill -0 "$pulse_pid" 2>/dev/null || break
    sleep 0.1
done
if ! pactl info >/dev/null 2>&1; then
    echo "SKIPPED: the private sound server did not start" >&2
    cat "$work/pulse.log" >&2
    exit 77
fi

# The X server.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 300); do
    [[ -s "$work/display" ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
if [[ ! -s "$work/display" ]]; then
    echo "SKIPPED: Xvfb did not start" >&2
    exit 77
fi
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# The session bus with the accessibility bus and the keyring. The
# accessibility bus and its registry start before the binary: Qt looks for the
# bus once, at start-up. The keyring and the accessibility bus end with the
# session bus.
dbus-run-session -- bash -c '
    address=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress 2>/dev/null | tr -d " ")
    if [[ -z "$address" ]] || ! dbus-send --bus="$address" --print-reply --dest=org.a11y.atspi.Registry \
        /org/a11y/atspi/accessible/root org.a11y.atspi.Accessible.GetChildren >/dev/null 2>&1; then
        echo "SKIPPED: the accessibility bus did not start" >&2
        exit 77
    fi
    printf "\n" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
    exec "$@"' bash "$@"
