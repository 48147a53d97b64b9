#!/bin/sh
# Runs a test binary with a private session bus, a mock notification server and
# a private PulseAudio daemon (a null sink "speakers" and a sine source "mic").
# CORVANE_TEST_PULSE / CORVANE_TEST_NOTIFICATIONS say which of them came up.
if [ "$1" != "--inside" ]; then
    if command -v dbus-run-session >/dev/null 2>&1; then
        exec dbus-run-session -- sh "$0" --inside "$@" 2>/dev/null
    fi
    exec "$@"
fi
shift
runtime=$(mktemp -d)
export XDG_RUNTIME_DIR="$runtime" PULSE_RUNTIME_PATH="$runtime/pulse"
mkdir -p "$PULSE_RUNTIME_PATH"
pids=""
if command -v pulseaudio >/dev/null 2>&1; then
    cat > "$runtime/pa.cfg" <<'CFG'
load-module module-native-protocol-unix
load-module module-null-sink sink_name=speakers
load-module module-sine-source source_name=mic frequency=880
set-default-sink speakers
set-default-source mic
CFG
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no --system=false \
        -F "$runtime/pa.cfg" >/dev/null 2>&1 &
    pids="$pids $!"
    for _ in $(seq 100); do
        if [ -S "$PULSE_RUNTIME_PATH/native" ]; then export CORVANE_TEST_PULSE=1; break; fi
        sleep 0.05
    done
fi
if /usr/bin/python3 -c 'import dbusmock' >/dev/null 2>&1; then
    /usr/bin/python3 -m dbusmock --template notification_daemon >/dev/null 2>&1 &
    pids="$pids $!"
    for _ in $(seq 100); do
        if dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
            string:org.freedesktop.Notifications 2>/dev/null | grep -q "boolean true"; then
            export CORVANE_TEST_NOTIFICATIONS=1
            break
        fi
        sleep 0.05
    done
fi
"$@"
status=$?
for pid in $pids; do kill "$pid" 2>/dev/null; done
for pid in $pids; do wait "$pid" 2>/dev/null; done
rm -rf "$runtime"
exit $status
