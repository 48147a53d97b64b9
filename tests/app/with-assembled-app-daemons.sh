#!/usr/bin/env bash
# Runs the assembled app's test binary as a desktop runs the app: a home of
# its own, a private X server and session bus, and an unlocked GNOME Keyring
# on that bus (the app keeps its sign-in there). Everything ends with the
# binary. Listing the tests needs none of it.
set -u
here=$(cd "$(dirname "$0")" && pwd)
case " $* " in
*" --gtest_list_tests "*) exec "$@" ;;
esac
work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-assembled.XXXXXX")
chmod 700 "$work"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
"$here/../platform/desktop/with-private-x11.sh" --dbus bash -c '
    if command -v gnome-keyring-daemon >/dev/null 2>&1; then
        printf "\n" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
    fi
    exec "$@"' bash "$@"
