#!/bin/sh
# Runs a test binary. Cases that need a notification server (names beginning
# "NotificationServer") get a private session bus with a mock server; the
# whole-app cases ("AppStart") run on a private X server; all others run as
# they are.
here=$(dirname "$0")
case " $* " in
*"--gtest_filter=NotificationServer"*)
    exec "$here/../platform/permissions/with-desktop-daemons.sh" "$@" ;;
*"--gtest_filter=AppStart"*)
    exec "$here/../platform/desktop/with-private-x11.sh" --dbus "$@" ;;
esac
exec "$@"
