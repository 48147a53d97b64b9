#!/usr/bin/env bash
# Runs a test binary next to a private PulseAudio daemon of its own: own runtime
# directory, a null output "speakers" playing a 440 Hz tone, and two sine
# microphones ("mic" 880 Hz, the default, and "mic2" 660 Hz). The microphones
# are remapped monitors of tone-fed null outputs: unlike the sine source module
# they deliver in small, steady fragments as real microphones do.
# When the daemon can't start, the binary still runs and its daemon tests skip
# with the reason in CORVANE_PULSE_UNAVAILABLE.
set -u
# Only cases that talk to the server (suite names with Pulse or Integration)
# pay for a daemon; listing and every other case run directly.
case " $* " in
*" --gtest_list_tests "*) exec "$@" ;;
*--gtest_filter=*Pulse* | *--gtest_filter=*Integration*) ;;
*) exec "$@" ;;
esac

if ! command -v pulseaudio >/dev/null 2>&1; then
    export CORVANE_PULSE_UNAVAILABLE="pulseaudio is not installed"
    exec "$@"
fi

runtime="$(mktemp -d)"
export XDG_RUNTIME_DIR="$runtime" PULSE_RUNTIME_PATH="$runtime/pulse"
unset PULSE_SERVER
mkdir -p "$PULSE_RUNTIME_PATH"
cat >"$runtime/pa.cfg" <<'CFG'
load-module module-native-protocol-unix
load-module module-null-sink sink_name=speakers
load-module module-sine sink=speakers frequency=440
load-module module-null-sink sink_name=micfeed1
load-module module-sine sink=micfeed1 frequency=880
load-module module-remap-source master=micfeed1.monitor source_name=mic source_properties=device.description=Mic1
load-module module-null-sink sink_name=micfeed2
load-module module-sine sink=micfeed2 frequency=660
load-module module-remap-source master=micfeed2.monitor source_name=mic2 source_properties=device.description=Mic2
set-default-sink speakers
set-default-source mic
CFG
HOME="$runtime" pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    --system=false -F "$runtime/pa.cfg" >"$runtime/daemon.log" 2>&1 &
daemon=$!
ready=0
for _ in $(seq 100); do
    if pactl info >/dev/null 2>&1; then ready=1; break; fi
    kill -0 "$daemon" 2>/dev/null || break
    sleep 0.05
done
if [[ $ready -eq 1 ]]; then
    # What a test needs to stop this daemon and start an equal one.
    export CORVANE_TEST_PULSE=1 CORVANE_PULSE_DAEMON_PID="$daemon" CORVANE_PULSE_CONFIG="$runtime/pa.cfg"
else
    export CORVANE_PULSE_UNAVAILABLE="the private PulseAudio daemon did not start: $(tail -n 1 "$runtime/daemon.log")"
fi
"$@"
status=$?
kill "$daemon" 2>/dev/null
wait "$daemon" 2>/dev/null
rm -rf "$runtime"
exit $status
