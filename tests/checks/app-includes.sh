#!/usr/bin/env bash
# Fails when an include runs upwards between the layers. src/app/ is the
# composition root (the app, its model, the tray, the windows, main) and
# reaches down into every area, so nothing outside it (nor the tests of other
# areas) includes app/… or imports the app's QML modules. The app-wide
# services (src/services/) sit above backend/ and platform/ and below every
# area: they include only those two, which include nothing of the services.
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
services=$([[ -d src/services ]] && grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]+/' src/services \
    --include='*.h' --include='*.cpp' | grep -vE '#[[:space:]]*include[[:space:]]*"(services|backend|platform)/' || true)
if [[ -n "$services" ]]; then
    echo "Includes from the services of anything but services/, backend/ and platform/:"
    echo "$services"
    status=1
fi
below=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"services/' src/backend src/platform \
    --include='*.h' --include='*.cpp' || true)
if [[ -n "$below" ]]; then
    echo "Includes of the services from backend/ or platform/:"
    echo "$below"
    status=1
fi
exit $status
