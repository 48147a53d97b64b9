#!/bin/sh
# Runs the test binary on a private session bus, so the portal tests can
# register a fake settings portal. Without dbus-run-session the binary runs
# as it is and those tests skip.
if command -v dbus-run-session >/dev/null 2>&1; then
    exec dbus-run-session -- "$@"
fi
exec "$@"
