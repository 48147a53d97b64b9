#!/usr/bin/env bash
# Fails when a view's Connections ignores unknown signals: a handler named
# after a signal the target does not have then does nothing without a word,
# where otherwise the engine warns and the view tests, which fail on the
# engine's warnings, see the mismatch.
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
cd "$root"
found=$(grep -rnE '\bignoreUnknownSignals[[:space:]]*:[[:space:]]*true' src --include='*.qml' || true)
if [[ -n "$found" ]]; then
    echo "Connections that ignore unknown signals (name the target's signals; bind a Loader's item in its component):"
    echo "$found"
    exit 1
fi
