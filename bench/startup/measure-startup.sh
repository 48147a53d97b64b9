#!/usr/bin/env bash
# Start-up of the app against the minimal Qt Quick window, both started the
# same way under one private Xvfb in the same run, on the same scene renderer:
#
#   bench/startup/measure-startup.sh [build dir] [runs]
#
# For each renderer (CORVANE_STARTUP_RENDERERS, default "software opengl";
# OpenGL only where the minimal window can draw with it), both programs are
# started in interleaved rounds (minimal, app, minimal, app, ...) after one
# warm-up round that is discarded, so each figure covers exactly <runs> starts.
# Printed per program: the time to the first mapped window, the processor time
# its threads (all, and the main one) had used by then and, after 5 s of idle,
# the resident memory and the number of shared libraries mapped, as the median
# with its range; then the app's ratio to the minimal window (the median and
# range of the ratios of each round). The machine's load is printed before and
# after. Last, a forwarding launch (the app's launcher handing a URL to the
# running app) against the minimal socket-connect program. Each program gets a
# fresh home (XDG folders) and its own session bus, so no sign-in, keyring or
# running instance of the user's is touched.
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
# "median (least–most)" of the numbers on stdin
spread() {
    local values
    values=$(sort -n)
    printf '%s (%s–%s)' "$(median <<<"$values")" "$(head -1 <<<"$values")" "$(tail -1 <<<"$values")"
}

field() { tr ' ' '\n' | sed -n "s/^$1=//p"; }

load() { cut -d' ' -f1-3 /proc/loadavg; }

# The environment that puts Qt Quick on one renderer, the same for both programs.
renderer_env() {
    case $1 in
    software) echo "QT_QUICK_BACKEND=software" ;;
    opengl) echo "QSG_RHI_BACKEND=opengl" ;;
    *)
        echo "unknown renderer: $1" >&2
        exit 64
        ;;
    esac
}

start_once() { # renderer name program... ; appends one probe line to $work/<renderer>-<name>.txt
    local renderer=$1 name=$2
    shift 2
    # shellcheck disable=SC2046
    env $(fresh_home) $(renderer_env "$renderer") QSG_INFO=1 DISPLAY="$display" QT_QPA_PLATFORM=xcb \
        dbus-run-session -- "$probe" 5 "$@" >>"$work/$renderer-$name.txt" 2>>"$work/$renderer-$name.log" || true
}

# Whether the minimal window draws on the renderer here (OpenGL needs a GL
# implementation the X server offers).
renderer_works() {
    local renderer=$1
    : >"$work/$renderer-check.txt"
    start_once "$renderer" check "$minimal"
    grep -q first_window_ms "$work/$renderer-check.txt" || return 1
    [[ $renderer != opengl ]] || grep -qi 'GL_RENDERER\|OpenGL' "$work/$renderer-check.log"
}

measure_renderer() {
    local renderer=$1 name metric
    # The warm-up round fills the page cache and the font caches; it is not counted.
    start_once "$renderer" minimal "$minimal"
    start_once "$renderer" app "$launcher"
    : >"$work/$renderer-minimal.txt"
    : >"$work/$renderer-app.txt"
    local before
    before=$(load)
    # Interleaved, so a change in the machine's load hits both alike.
    for _ in $(seq "$runs"); do
        start_once "$renderer" minimal "$minimal"
        start_once "$renderer" app "$launcher"
    done
    printf '\n== renderer %s: %s runs each; load before %s, after %s\n' "$renderer" "$runs" "$before" "$(load)"
    for name in minimal app; do
        printf '%-8s first window %s ms   cpu %s ms   main thread %s ms   resident %s kB   libraries %s   (%s runs)\n' \
            "$name" \
            "$(field first_window_ms <"$work/$renderer-$name.txt" | spread)" \
            "$(field cpu_ms <"$work/$renderer-$name.txt" | spread)" \
            "$(field main_cpu_ms <"$work/$renderer-$name.txt" | spread)" \
            "$(field rss_kb <"$work/$renderer-$name.txt" | spread)" \
            "$(field libraries <"$work/$renderer-$name.txt" | spread)" \
            "$(grep -c first_window_ms "$work/$renderer-$name.txt")"
    done
    # The ratio of each round (app over the minimal window started just before it).
    for metric in first_window_ms cpu_ms rss_kb; do
        printf 'ratio    %-16s %s\n' "$metric" "$(paste <(field "$metric" <"$work/$renderer-app.txt") \
            <(field "$metric" <"$work/$renderer-minimal.txt") |
            awk '$2 > 0 { printf "%.2f\n", $1 / $2 }' | spread)"
    done
    local missing
    missing=$(( runs * 2 - $(cat "$work/$renderer-minimal.txt" "$work/$renderer-app.txt" | grep -c first_window_ms) ))
    if (( missing > 0 )); then
        echo "warning: $missing starts showed no window (see the logs)" >&2
    fi
}

renderers=${CORVANE_STARTUP_RENDERERS:-software opengl}
for renderer in $renderers; do
    if ! renderer_works "$renderer"; then
        printf '\n== renderer %s: not available on this machine (the minimal window does not draw with it)\n' "$renderer"
        continue
    fi
    measure_renderer "$renderer"
done
echo
# CORVANE_STARTUP_FORWARDING=0 leaves the forwarding launch out.
[[ ${CORVANE_STARTUP_FORWARDING:-1} == 0 ]] && exit 0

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
