#!/usr/bin/env bash
# Runs the app signed in against the local development backend (see
# scripts/run --local-backend):
#
#   run-app.sh <app binary> <corvane-dev-backend binary> <home folder> [app arguments]
#
# The backend serves on 127.0.0.1 at a free port and stops when the app ends.
# The app gets a home of its own under <home folder>: its data, settings and
# cache (XDG_*), a private session bus with its own GNOME Keyring (the keyring
# files live there too), and its own runtime folder, so a real Corvane
# library, sign-in and running instance are never touched. The private bus
# also means the app's desktop notifications and status icon do not reach the
# desktop's own services during such a run.
#
# Signing in opens the backend's sign-in page through xdg-open; the xdg-open
# in bin/ answers it without a browser, so the app's normal callback path
# completes the sign-in. Sign-ins are kept in <home folder>/backend-state.json,
# so later runs start signed in.
set -euo pipefail
app=$1 backend=$2 home=$3
shift 3
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

mkdir -p "$home/data" "$home/config" "$home/cache" "$home/state"
chmod 700 "$home"
runtime=$(mktemp -d "${TMPDIR:-/tmp}/corvane-dev.XXXXXX")
backend_pid=
cleanup() {
    if [[ -n "$backend_pid" ]]; then
        kill "$backend_pid" 2>/dev/null || true
        wait "$backend_pid" 2>/dev/null || true
    fi
    rm -rf "$runtime"
}
trap cleanup EXIT

"$backend" --port-file "$runtime/port" --state-file "$home/backend-state.json" 2>"$home/backend.log" &
backend_pid=$!
for _ in $(seq 300); do
    [[ -s "$runtime/port" ]] && break
    kill -0 "$backend_pid" 2>/dev/null || { cat "$home/backend.log" >&2; exit 1; }
    sleep 0.1
done
[[ -s "$runtime/port" ]] || { echo "The development backend did not start; see $home/backend.log" >&2; exit 1; }
origin="http://127.0.0.1:$(cat "$runtime/port")"
echo "Development backend at $origin (log: $home/backend.log)"

# Services of the user's session that stay reachable from the private runtime folder.
outer_runtime=${XDG_RUNTIME_DIR:-}
if [[ -n "$outer_runtime" && -z "${PULSE_SERVER:-}" && -S "$outer_runtime/pulse/native" ]]; then
    export PULSE_SERVER="unix:$outer_runtime/pulse/native"
fi
if [[ -n "$outer_runtime" && -n "${WAYLAND_DISPLAY:-}" && "$WAYLAND_DISPLAY" != /* ]]; then
    export WAYLAND_DISPLAY="$outer_runtime/$WAYLAND_DISPLAY"
fi

export CORVANE_API_BASE_URL="$origin/api/v1" CORVANE_AUTH_ORIGIN="$origin"
export CORVANE_DEV_ORIGIN="$origin" CORVANE_DEV_BACKEND="$backend" CORVANE_DEV_APP="$app"
export CORVANE_DEV_PATH="$PATH" PATH="$here/bin:$PATH"
export XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
export XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$runtime"

status=0
dbus-run-session -- sh -c '
    # The keyring of this home, unlocked with an empty password (made-up sign-ins only).
    printf "\n" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
    exec "$@"' sh "$app" "$@" || status=$?
exit "$status"
