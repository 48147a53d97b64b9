#!/bin/sh
# Runs a test binary on a private session bus with a private, unlocked GNOME
# Keyring serving the Secret Service in a throw-away home. Sets
# CORVANE_TEST_SECRET_SERVICE=1 when the keyring came up; without
# dbus-run-session or gnome-keyring-daemon the binary runs as it is.
if [ "$1" != "--inside" ]; then
    if command -v dbus-run-session >/dev/null 2>&1 && command -v gnome-keyring-daemon >/dev/null 2>&1; then
        exec dbus-run-session -- sh "$0" --inside "$@"
    fi
    exec "$@"
fi
shift
runtime=$(mktemp -d)
home=$(mktemp -d)
export XDG_RUNTIME_DIR="$runtime" HOME="$home"
# The daemon forks and keeps serving until the session bus goes away.
printf '\n' | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
for _ in $(seq 100); do
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
        string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; then
        export CORVANE_TEST_SECRET_SERVICE=1
        break
    fi
    sleep 0.05
done
keyring=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null |
    awk '/uint32/ {print $2}')
"$@"
status=$?
if [ -n "$keyring" ]; then kill "$keyring" 2>/dev/null; fi
rm -rf "$runtime" "$home"
exit $status
