#!/usr/bin/env bash
# Fails when a view could show data as markup: every text element under
# src/**/qml is one of the kit's types (PlainText; RichDocument or RichLabel
# for what the app builds and escapes itself), no view sets a rich text
# format of its own, and no view uses a Qt Quick Controls type that draws its
# label with Qt's own text (which reads markup) unless the line says that
# label holds only the app's fixed text ("// fixed text") or that it has none
# ("// no label of its own").
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
cd "$root"
kit='^src/platform/ui/qml/(PlainText|RichDocument|RichLabel)\.qml:'
status=0
bare=$(grep -rnP '(?<![\w.])(?:\w+\.)?(Text|Label)\s*\{' src --include='*.qml' | grep -vE "$kit" || true)
if [[ -n "$bare" ]]; then
    echo "Text or Label outside the kit (use PlainText, or RichDocument/RichLabel for the app's own rich text):"
    echo "$bare"
    status=1
fi
rich=$(grep -rnP 'textFormat\s*:\s*+(?!(Text|TextEdit)\.PlainText\b)' src --include='*.qml' | grep -vE "$kit" || true)
if [[ -n "$rich" ]]; then
    echo "A text format set outside the kit's text types:"
    echo "$rich"
    status=1
fi
controls='(?<![\w.])(Button|ToolButton|RoundButton|TabButton|CheckBox|RadioButton|Switch|DelayButton|ItemDelegate|SwitchDelegate|CheckDelegate|RadioDelegate|SwipeDelegate|MenuItem|Menu|MenuBarItem|Action|Dialog|DialogButtonBox|GroupBox|ComboBox|Page|ToolTip)\s*\{'
labelled=$(grep -rnP "$controls" src --include='*.qml' | grep -v '^src/platform/ui/qml/' |
    grep -vE '// (fixed text|no label of its own)$' || true)
if [[ -n "$labelled" ]]; then
    echo "A control that draws its label as markup (use the kit's PushButton, Toggle, Picker, PopupMenu and PopupMenuItem, or mark a fixed text):"
    echo "$labelled"
    status=1
fi
exit $status
