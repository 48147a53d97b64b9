#!/usr/bin/env bash
# Runs a test binary on a private virtual X server of its own (xvfb-run -a picks
# a free display). Without Xvfb the binary still runs and its X11 tests skip
# with the reason in CORVANE_X11_UNAVAILABLE.
set -u
case " $* " in
*" --gtest_list_tests "*) exec "$@" ;;
esac
if ! command -v xvfb-run >/dev/null 2>&1; then
    export CORVANE_X11_UNAVAILABLE="xvfb-run is not installed"
    exec "$@"
fi
unset WAYLAND_DISPLAY XDG_SESSION_TYPE
export CORVANE_TEST_X11=1
exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$@"
