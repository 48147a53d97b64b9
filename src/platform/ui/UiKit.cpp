#include "UiKit.h"

#include "SymbolFont.h"

#include <QQmlEngine>

namespace UiKit {

void prepare(QQmlEngine &engine) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    SymbolFont::family();
}

} // namespace UiKit
