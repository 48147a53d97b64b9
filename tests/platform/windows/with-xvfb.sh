#!/usr/bin/env bash
# Runs a test binary on a private virtual X server of its own (xvfb-run -a picks
# a free display), with openbox managing its windows when it is installed.
# Without Xvfb the binary still runs and its X11 tests skip with the reason in
# CORVANE_X11_UNAVAILABLE.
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
# Qt on the virtual display: the floating-window tests need real X11 windows.
export QT_QPA_PLATFORM=xcb
# The window manager starts before the test connects, as on a desktop.
exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash -c '
    wm=
    if command -v openbox >/dev/null 2>&1; then
        openbox --sm-disable 2>/dev/null &
        wm=$!
        export CORVANE_TEST_WM=openbox
    fi
    "$@"
    rc=$?
    if [ -n "$wm" ]; then
        kill "$wm" 2>/dev/null
        wait "$wm" 2>/dev/null
    fi
    exit $rc
' with-xvfb "$@"
