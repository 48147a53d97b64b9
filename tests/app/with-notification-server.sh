#!/bin/sh
# Runs a test binary; the cases that need a notification server (their names
# begin with "NotificationServer") get a private session bus with a mock
# server, all others run as they are.
case " $* " in
*"--gtest_filter=NotificationServer"*)
    exec "$(dirname "$0")/../platform/permissions/with-desktop-daemons.sh" "$@" ;;
esac
exec "$@"
