#!/usr/bin/env bash
# The app installed as a distribution package lays it out.
#
#   install-test.sh tree <build folder> <desktop id>
#       installs the build into a DESTDIR (prefix /usr) and checks: the files
#       and nothing else, the desktop entry (desktop-file-validate) and the
#       metainfo (appstreamcli validate), the URL scheme's handler as xdg-mime
#       resolves it from the installed entry; then starts the installed app on
#       a private 1024x700 X server and session bus and checks that it runs
#       from that tree, and its main window's place, icon and class.
#   install-test.sh package <build folder> <desktop id>
#       makes the Debian package (cpack -G DEB) and checks its files
#       (dpkg-deb -c) and its dependencies.
#
# Exits 77 (skipped) when a tool it needs is missing.
set -u
mode=$1
build=$2
id=$3
scheme=com.corvanehq.mac
work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-install.XXXXXX")
xvfb_pid=""
cleanup() {
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

need() {
    local missing=""
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
    done
    if [[ -n "$missing" ]]; then
        echo "SKIPPED: the install test needs:$missing (scripts/deps/packaging.txt)" >&2
        exit 77
    fi
}

arch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
app_dir="usr/lib/$arch/corvane"
icons="usr/share/icons/hicolor"
# Every file the package holds (paths under the root, sorted).
expected_files() {
    {
        echo "usr/bin/corvane"
        for file in corvane corvane-app corvane-media.so corvane-documents.so corvane-keychain.so; do
            echo "$app_dir/$file"
        done
        echo "usr/share/applications/$id.desktop"
        echo "usr/share/metainfo/$id.metainfo.xml"
        echo "$icons/scalable/apps/$id.svg"
        echo "$icons/symbolic/apps/$id-symbolic.svg"
        echo "$icons/symbolic/apps/$id-active-symbolic.svg"
        for size in 16 22 24 32 48 64 128 256 512; do
            echo "$icons/${size}x${size}/apps/$id.png"
        done
    } | sort
}

# --- the Debian package -------------------------------------------------------
if [[ "$mode" == package ]]; then
    need cpack dpkg-deb dpkg-shlibdeps file
    if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1; then
        cat "$work/cpack.log" >&2
        fail "cpack -G DEB failed"
        exit 1
    fi
    deb=$(ls "$work"/package/*.deb 2>/dev/null | head -n1)
    [[ -f "$deb" ]] || { fail "cpack made no .deb"; exit 1; }
    echo "package: $(basename "$deb")"
    # Files only (the tar listing's regular files and links), "./" taken off.
    dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort >"$work/listed"
    if ! diff -u <(expected_files) "$work/listed" >"$work/diff"; then
        cat "$work/diff" >&2
        fail "the package's files differ from the layout (- expected, + packed)"
    fi
    link=$(dpkg-deb -c "$deb" | awk '$6 == "./usr/bin/corvane" { print $8 }')
    [[ "$link" == "../lib/$arch/corvane/corvane" ]] || fail "usr/bin/corvane links to '$link'"
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "Depends: $depends"
    # The libraries it links (dpkg-shlibdeps, the modules' included: libsecret,
    # the sound server's) and what it loads at run time (PAM).
    for package in libqt6core6 libqt6quick6 libc6 libsecret-1-0 libpulse0 libpam0g \
        qml6-module-qtquick-controls qt6-wayland fonts-material-design-icons-iconfont; do
        grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package"
    done
    exit $((failures > 0))
fi

# --- the installed tree -------------------------------------------------------
need cmake desktop-file-validate appstreamcli xdg-mime update-desktop-database Xvfb xprop xdotool \
    dbus-run-session
root="$work/root"
if ! DESTDIR="$root" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    fail "cmake --install failed"
    exit 1
fi
(cd "$root" && find . ! -type d | sed 's|^\./||' | sort) >"$work/installed"
if ! diff -u <(expected_files) "$work/installed" >"$work/diff"; then
    cat "$work/diff" >&2
    fail "the installed files differ from the layout (- expected, + installed)"
fi
[[ -L "$root/usr/bin/corvane" && "$(readlink -f "$root/usr/bin/corvane")" == "$root/$app_dir/corvane" ]] ||
    fail "usr/bin/corvane does not lead to $app_dir/corvane"

entry="$root/usr/share/applications/$id.desktop"
metainfo="$root/usr/share/metainfo/$id.metainfo.xml"
desktop-file-validate "$entry" || fail "desktop-file-validate rejects $id.desktop"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate rejects $id.metainfo.xml"
value() { sed -n "s/^$1=//p" "$entry" | head -n1; }
[[ "$(value Icon)" == "$id" ]] || fail "Icon=$(value Icon), not $id"
[[ "$(value Exec)" == "corvane %u" ]] || fail "Exec=$(value Exec)"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $id.desktop"
for size in 16 48 256; do
    file "$root/$icons/${size}x${size}/apps/$id.png" | grep -q "PNG image data, $size x $size" ||
        fail "the ${size}x${size} icon is not a $size px PNG"
done

# A home of its own: the desktop's defaults, the app's data and its single
# instance socket stay out of the user's.
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
export XDG_STATE_HOME="$HOME/.local/state" XDG_DATA_DIRS="$root/usr/share:/usr/share"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID WAYLAND_DISPLAY \
    DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER
export XDG_SESSION_TYPE=x11

# The browser's question: which entry handles the sign-in's scheme. The
# package's trigger builds the cache that answers it.
update-desktop-database "$root/usr/share/applications"
handler=$(xdg-mime query default "x-scheme-handler/$scheme")
[[ "$handler" == "$id.desktop" ]] || fail "xdg-mime resolves x-scheme-handler/$scheme to '$handler'"

# The installed app on a private X server.
# A small screen: the window must open inside it.
Xvfb -displayfd 3 -screen 0 1024x700x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 300); do
    [[ -s "$work/display" ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
if [[ ! -s "$work/display" ]]; then
    echo "SKIPPED: Xvfb did not start" >&2
    exit 77
fi
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb PATH="$root/usr/bin:$PATH"
# No backend answers there: the app stays at its first screens.
export CORVANE_API_BASE_URL="http://127.0.0.1:9/api/v1"
export work root app_dir id entry
# A session bus that starts no services: no keyring asks anything.
cat >"$work/session.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-run-session --config-file="$work/session.conf" -- bash -c '
    fail() { echo "FAIL: $*" >&2; failed=1; }
    failed=0
    corvane >"$work/app.log" 2>&1 &
    pid=$!
    window=""
    for _ in $(seq 1 1200); do
        window=$(xdotool search --onlyvisible --pid "$pid" --name "^Corvane$" 2>/dev/null | head -n1)
        [[ -n "$window" ]] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [[ -z "$window" ]]; then
        fail "the installed app showed no window"
        tail -n 40 "$work/app.log" >&2
        kill "$pid" 2>/dev/null
        exit 1
    fi
    # The app itself runs from the installed tree (the launcher became it).
    [[ "$(readlink -f /proc/$pid/exe)" == "$root/$app_dir/corvane-app" ]] ||
        fail "the app runs from $(readlink -f /proc/$pid/exe)"
    # Inside the 1024x700 screen, at its first showing.
    eval "$(xdotool getwindowgeometry --shell "$window")"
    ((X >= 0 && Y >= 0 && X + WIDTH <= 1024 && Y + HEIGHT <= 700)) ||
        fail "the main window lies at ${WIDTH}x$HEIGHT+$X+$Y, outside the 1024x700 screen"
    # The window class the desktop entry names: docks match the window to it.
    wm_class=$(sed -n "s/^StartupWMClass=//p" "$entry")
    xprop -id "$window" WM_CLASS | grep -q "\"$wm_class\"" ||
        fail "the window class $(xprop -id "$window" WM_CLASS) lacks \"$wm_class\""
    # The window icon: the app icon, at the small sizes too (mostly the app
    # blue, where a generic icon would be grey or missing).
    # It comes after the first frame of the window. The images come one after
    # another (width, height, pixels); the first 64 KiB hold the first of
    # them up to 128 px.
    for _ in $(seq 1 300); do
        xprop -id "$window" -notype 32c _NET_WM_ICON 2>/dev/null | grep -q "= [0-9]" && break
        sleep 0.1
    done
    icon=$(xprop -len 65544 -id "$window" -notype 32c _NET_WM_ICON | sed "s/^[^=]*= //")
    read -r -a numbers <<<"${icon//,/ }"
    sizes=""
    smallest=-1
    i=0
    while ((i + 1 < ${#numbers[@]})); do
        width=${numbers[i]} height=${numbers[i + 1]}
        ((width > 0 && height > 0 && i + 2 + width * height <= ${#numbers[@]})) || break
        sizes="$sizes ${width}x$height"
        if ((smallest < 0 || width < numbers[smallest])); then
            smallest=$i
        fi
        i=$((i + 2 + width * height))
    done
    if ((smallest < 0)); then
        fail "the window has no icon"
        tail -n 30 "$work/app.log" >&2
    else
        width=${numbers[smallest]} height=${numbers[smallest + 1]}
        blue=0
        for ((p = smallest + 2; p < smallest + 2 + width * height; ++p)); do
            argb=${numbers[p]}
            r=$(((argb >> 16) & 255)) g=$(((argb >> 8) & 255)) b=$((argb & 255))
            ((b > r + 60 && b > g + 40)) && blue=$((blue + 1))
        done
        ((width <= 128)) || fail "the window icon has no small image (sizes:$sizes)"
        ((blue * 4 >= width * height)) ||
            fail "the ${width} px window icon is not the app icon ($blue blue pixels of $((width * height)))"
        echo "window icon sizes:$sizes"
    fi
    kill "$pid" 2>/dev/null
    for _ in $(seq 1 300); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null
    exit $failed
' || failures=$((failures + 1))

exit $((failures > 0))
