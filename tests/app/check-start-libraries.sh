#!/usr/bin/env bash
# check-start-libraries.sh <corvane-app>
#
# Libraries the application opens when first used, not at its start: none of
# them is among the libraries it needs, nor among theirs.
#   libpam: the owner's password check when a locked note is opened
#   libpulse (and the codec libraries it brings): the first recording, device
#   list, permission check or microphone watch
set -euo pipefail
app=$1
later='lib(pam|pulse|pulsecommon-[0-9.]+|sndfile)\.so'
if ldd "$app" | grep -E "$later"; then
    echo "FAIL: the application loads at start libraries it opens when first used (above)" >&2
    exit 1
fi
