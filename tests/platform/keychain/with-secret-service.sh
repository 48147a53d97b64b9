#!/bin/sh
# Runs a test binary on a private session bus, in a throw-away home, with the
# Secret Service in the state named by the first argument:
#   unlocked  GNOME Keyring with an unlocked default ("login") collection
#   locked    the same collection, locked
#   missing   GNOME Keyring without any default collection
#   none      no Secret Service at all (nothing can be activated on the bus)
#   unanswered  the locked collection of "locked", with a prompter that never
#             shows (as in a session whose prompter cannot come up)
# The bus activates only a stand-in keyring prompter, which records each prompt
# in $CORVANE_TEST_PROMPT_LOG and refuses it (as a user cancelling would), or,
# for "unanswered", never answers at all.
# Exports CORVANE_TEST_KEYRING=<state> once that state is in place; a test
# that needs a state fails when it is missing.
mode=$1
shift
if [ "$1" != "--inside" ]; then
    work=$(mktemp -d)
    mkdir -p "$work/services"
    if [ "$mode" = unanswered ]; then
        # Takes the prompter's names and accepts each prompt, but never shows
        # it: the keyring waits for it for ever.
        cat >"$work/prompter.py" <<PROMPTER
import dbus, dbus.service, dbus.mainloop.glib
from gi.repository import GLib

dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
interface = "org.gnome.keyring.internal.Prompter"


class Prompter(dbus.service.Object):
    @dbus.service.method(interface, in_signature="o", out_signature="")
    def BeginPrompting(self, callback):
        with open("$work/prompts", "a") as log:
            log.write("prompt\\n")

    @dbus.service.method(interface, in_signature="osa{sv}s", out_signature="")
    def PerformPrompt(self, callback, kind, properties, exchange):
        pass

    @dbus.service.method(interface, in_signature="o", out_signature="")
    def StopPrompting(self, callback):
        pass


names = [dbus.service.BusName(name, bus)
         for name in ("org.gnome.keyring.SystemPrompter", "org.gnome.keyring.PrivatePrompter")]
Prompter(bus, "/org/gnome/keyring/Prompter")
GLib.MainLoop().run()
PROMPTER
        cat >"$work/prompter" <<PROMPTER
#!/bin/sh
echo \$\$ >>"$work/prompter.pids"
exec /usr/bin/python3 "$work/prompter.py"
PROMPTER
    else
        cat >"$work/prompter" <<PROMPTER
#!/bin/sh
echo prompt >>"$work/prompts"
exit 1
PROMPTER
    fi
    chmod +x "$work/prompter"
    for name in org.gnome.keyring.SystemPrompter org.gnome.keyring.PrivatePrompter; do
        printf '[D-BUS Service]\nName=%s\nExec=%s\n' "$name" "$work/prompter" >"$work/services/$name.service"
    done
    cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work</listen>
  <servicedir>$work/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    touch "$work/prompts"
    CORVANE_TEST_PROMPT_LOG="$work/prompts" dbus-run-session --config-file="$work/bus.conf" -- \
        sh "$0" "$mode" --inside "$@"
    status=$?
    if [ -f "$work/prompter.pids" ]; then
        while read -r pid; do kill "$pid" 2>/dev/null; done <"$work/prompter.pids"
    fi
    rm -rf "$work"
    exit $status
fi
shift
runtime=$(mktemp -d)
home=$(mktemp -d)
export XDG_RUNTIME_DIR="$runtime" HOME="$home" CORVANE_TEST_PROMPT_LOG
unset DISPLAY WAYLAND_DISPLAY

secrets_up() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
        string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"
}
call_secrets() {
    dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets "$@" 2>/dev/null
}

ready=
case "$mode" in
unlocked | locked | unanswered)
    # The daemon forks and keeps serving until the session bus goes away.
    printf 'corvane-test\n' | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
    ;;
missing)
    gnome-keyring-daemon --daemonize --components=secrets >/dev/null 2>&1 </dev/null
    ;;
esac
if [ "$mode" = none ]; then
    ready=1
else
    for _ in $(seq 600); do
        if secrets_up; then
            case "$mode" in
            unlocked)
                call_secrets org.freedesktop.Secret.Service.ReadAlias string:default | grep -q collection/ && ready=1
                ;;
            locked | unanswered)
                if call_secrets org.freedesktop.Secret.Service.ReadAlias string:default | grep -q collection/login; then
                    call_secrets org.freedesktop.Secret.Service.Lock \
                        array:objpath:/org/freedesktop/secrets/collection/login >/dev/null
                    dbus-send --session --print-reply --dest=org.freedesktop.secrets \
                        /org/freedesktop/secrets/collection/login org.freedesktop.DBus.Properties.Get \
                        string:org.freedesktop.Secret.Collection string:Locked 2>/dev/null |
                        grep -q "boolean true" && ready=1
                fi
                ;;
            missing)
                call_secrets org.freedesktop.Secret.Service.ReadAlias string:default | grep -q 'object path "/"$' && ready=1
                ;;
            esac
        fi
        [ -n "$ready" ] && break
        sleep 0.05
    done
fi
[ -n "$ready" ] && export CORVANE_TEST_KEYRING="$mode"
keyring=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null |
    awk '/uint32/ {print $2}')
"$@"
status=$?
if [ -n "$keyring" ]; then kill "$keyring" 2>/dev/null; fi
rm -rf "$runtime" "$home"
exit $status
