#pragma once

class QQmlEngine;

// Setup an engine needs before QML can `import Corvane.Ui` (and the other
// app modules, which all live under qrc:/).
namespace UiKit {

// Adds "qrc:/" to the engine's import paths, loads the symbol font and makes
// the engine's tooltips plain text.
void prepare(QQmlEngine &engine);

// prepare() without the tooltips, which need Qt Quick Controls, and with the
// symbol font loading on a thread until its first use: for a window whose
// first frame does without Controls. plainToolTips() is then called before
// any tooltip can show.
void prepareWithoutControls(QQmlEngine &engine);

// Makes the engine's shared tooltip (the one behind every `ToolTip.text`)
// show its text as written, never as markup.
void plainToolTips(QQmlEngine &engine);

} // namespace UiKit
