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
# The floating-window tests run under a window manager, started before the
# test connects as on a desktop. The other tests here play the window manager
# themselves (they publish its root-window lists), which a real one would
# overwrite, so they run without.
with_wm=0
case " $* " in
*FloatingWindow* | *OverlayX11*) with_wm=1 ;;
esac
export CORVANE_WITH_WM=$with_wm
# Tests named for two screens get one wide screen split into two monitors
# (RandR 1.5, as a desktop with two displays side by side reports them): LEFT
# 1280x800 at the origin and RIGHT 1024x768 to its right. -noreset keeps the
# monitors when the last client leaves.
size=1280x800
two_screens=0
case " $* " in
*TwoScreens*)
    size=2304x800
    two_screens=1
    ;;
esac
export CORVANE_TWO_SCREENS=$two_screens
# Tests named for a compositor run with xcompmgr compositing the screen.
with_compositor=0
case " $* " in
*Compositor*) with_compositor=1 ;;
esac
export CORVANE_WITH_COMPOSITOR=$with_compositor
exec xvfb-run -a -s "-screen 0 ${size}x24 -noreset -nolisten tcp" bash -c '
    if [ "$CORVANE_TWO_SCREENS" = 1 ]; then
        if command -v xrandr >/dev/null 2>&1; then
            xrandr --setmonitor LEFT 1280/338x800/211+0+0 screen >/dev/null &&
                xrandr --setmonitor RIGHT 1024/270x768/203+1280+0 none >/dev/null &&
                xrandr --output screen --primary >/dev/null 2>&1
            export CORVANE_TEST_SCREENS="LEFT RIGHT"
        else
            export CORVANE_X11_UNAVAILABLE="xrandr is not installed (scripts/deps)"
        fi
    fi
    wm=
    if [ "$CORVANE_WITH_WM" = 1 ] && command -v openbox >/dev/null 2>&1; then
        openbox --sm-disable 2>/dev/null &
        wm=$!
        export CORVANE_TEST_WM=openbox
    fi
    compositor=
    if [ "$CORVANE_WITH_COMPOSITOR" = 1 ] && command -v xcompmgr >/dev/null 2>&1; then
        xcompmgr 2>/dev/null &
        compositor=$!
        export CORVANE_TEST_COMPOSITOR=xcompmgr
    fi
    "$@"
    rc=$?
    for pid in $compositor $wm; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    exit $rc
' with-xvfb "$@"
