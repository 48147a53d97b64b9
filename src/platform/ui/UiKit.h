#pragma once

class QQmlEngine;

// Setup an engine needs before QML can `import Corvane.Ui` (and the other
// app modules, which all live under qrc:/).
namespace UiKit {

// Adds "qrc:/" to the engine's import paths and loads the symbol font.
void prepare(QQmlEngine &engine);

} // namespace UiKit
