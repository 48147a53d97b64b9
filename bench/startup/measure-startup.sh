#!/usr/bin/env bash
# Start-up of the app against the minimal Qt Quick window, both started the
# same way under one private Xvfb in the same run:
#
#   bench/startup/measure-startup.sh [build dir] [runs]
#
# Prints, per program, the time to the first mapped window, the processor time
# its threads (all, and the main one) had used by then and, after 5 s of idle,
# the resident memory and the number of shared libraries mapped (median of the
# runs); then a forwarding launch (the app's launcher handing a URL to
# the running app) against the minimal socket-connect program. Each program
# gets a fresh home (XDG folders) and its own session bus, so no sign-in,
# keyring or running instance of the user's is touched.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs=${2:-5}
# One probe for every build compared (CORVANE_STARTUP_PROBE), so all are timed alike.
probe="${CORVANE_STARTUP_PROBE:-$build/bench/startup/startup_probe}"
minimal="$build/bench/startup/minimal_quick_window"
forwarder="$build/bench/startup/minimal_forwarder"
launcher="${CORVANE_LAUNCHER:-$build/src/app/corvane}"

work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-startup.XXXXXX")
xvfb_pid=
cleanup() {
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

display=
for n in $(seq 90 140); do
    [[ -e "/tmp/.X$n-lock" || -e "/tmp/.X11-unix/X$n" ]] && continue
    Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [[ -e "/tmp/.X11-unix/X$n" ]] && break
        sleep 0.05
    done
    if [[ -e "/tmp/.X11-unix/X$n" ]]; then display=":$n"; break; fi
    kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; xvfb_pid=
done
[[ -n "$display" ]] || { echo "no free X display" >&2; exit 1; }

# A fresh home for one start: prints the environment assignments.
fresh_home() {
    local home
    home=$(mktemp -d "$work/home.XXXXXX")
    mkdir -p "$home"/{data,config,cache,state,runtime}
    chmod 700 "$home/runtime"
    echo "HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache" \
        "XDG_STATE_HOME=$home/state XDG_RUNTIME_DIR=$home/runtime"
}

# median of the numbers on stdin
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }

measure_window() { # name program...
    local name=$1; shift
    for _ in $(seq "$runs"); do
        # shellcheck disable=SC2046
        env $(fresh_home) DISPLAY="$display" QT_QPA_PLATFORM=xcb \
            dbus-run-session -- "$probe" 5 "$@" >>"$work/$name.txt" 2>>"$work/$name.log" || true
    done
    local ms cpu main kb libs
    ms=$(field first_window_ms <"$work/$name.txt" | median)
    cpu=$(field ' cpu_ms' <"$work/$name.txt" | median)
    main=$(field main_cpu_ms <"$work/$name.txt" | median)
    kb=$(field rss_kb <"$work/$name.txt" | median)
    libs=$(field libraries <"$work/$name.txt" | median)
    printf '%-16s first window %8s ms   cpu %8s ms (main thread %8s ms)   resident %8s kB   libraries %4s   (%s runs)\n' \
        "$name" "$ms" "$cpu" "$main" "$kb" "$libs" "$(grep -c first_window_ms "$work/$name.txt")"
}

# Interleaved, so a change in the machine's load hits both alike.
: >"$work/minimal.txt"
: >"$work/app.txt"
for _ in 1 2; do
    measure_window minimal "$minimal" >/dev/null
    measure_window app "$launcher" >/dev/null
done
measure_window minimal "$minimal"
measure_window app "$launcher"

# Forwarding: the app runs (its own home); each launch hands it a URL.
home_env=$(fresh_home)
# shellcheck disable=SC2086
env $home_env DISPLAY="$display" QT_QPA_PLATFORM=xcb dbus-run-session -- \
    sh -c 'echo $$ >"$1"; exec "$2"' sh "$work/app.pid" "$launcher" >"$work/primary.log" 2>&1 &
primary=$!
runtime=$(sed -n 's/.*XDG_RUNTIME_DIR=\([^ ]*\).*/\1/p' <<<"$home_env")
for _ in $(seq 300); do
    [[ -S "$runtime/corvane.instance" ]] && break
    sleep 0.1
done
if [[ ! -S "$runtime/corvane.instance" ]]; then
    echo "the app did not start listening" >&2
    kill "$(cat "$work/app.pid")" 2>/dev/null || true
    wait "$primary" 2>/dev/null || true
    exit 1
fi
time_ms() { # program... ; prints the wall time of one run in ms
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || echo "run failed: $*" >&2
    end=$(date +%s%N)
    echo "scale=1; ($end - $start) / 1000000" | bc
}
: >"$work/fwd-minimal.txt"
: >"$work/fwd-app.txt"
for _ in $(seq $((runs * 4))); do
    # shellcheck disable=SC2086
    time_ms env $home_env "$forwarder" "com.corvanehq.mac://bench" >>"$work/fwd-minimal.txt"
    # shellcheck disable=SC2086
    time_ms env $home_env "$launcher" "com.corvanehq.mac://bench" >>"$work/fwd-app.txt"
done
printf '%-16s forwarding %8s ms\n' minimal "$(median <"$work/fwd-minimal.txt")"
printf '%-16s forwarding %8s ms\n' app "$(median <"$work/fwd-app.txt")"
# An app that does not end on SIGTERM within 10 s is killed.
app_pid=$(cat "$work/app.pid")
kill "$app_pid" 2>/dev/null || true
for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
kill -KILL "$app_pid" 2>/dev/null || true
wait "$primary" 2>/dev/null || true
