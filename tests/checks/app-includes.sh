#!/usr/bin/env bash
# Fails when code below the app includes the app: src/app/ is the composition
# root (the app, its model, the tray, the windows, main) and reaches down into
# every area, so nothing outside it (nor the tests of other areas) includes
# app/… or imports the app's QML modules. App-wide services live in services/.
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
cd "$root"
# The app's own tests, and the language tests that picture the assembled app.
allowed='^(src/app|tests/app|tests/app_model|tests/l10n)/'
status=0
includes=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]app/' src tests bench tools \
    --include='*.h' --include='*.hpp' --include='*.cpp' | grep -vE "$allowed" || true)
if [[ -n "$includes" ]]; then
    echo "Includes of the app from outside src/app/ (move what they need below the app, e.g. to services/):"
    echo "$includes"
    status=1
fi
imports=$(grep -rnE '^[[:space:]]*import[[:space:]]+Corvane\.App(Model)?\b' src tests --include='*.qml' |
    grep -vE "$allowed" || true)
if [[ -n "$imports" ]]; then
    echo "Imports of the app's QML modules from outside src/app/:"
    echo "$imports"
    status=1
fi
exit $status
