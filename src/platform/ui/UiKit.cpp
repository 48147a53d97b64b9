#include "UiKit.h"

#include "SymbolFont.h"

#include <QQmlComponent>
#include <QQmlEngine>

namespace UiKit {

void prepare(QQmlEngine &engine) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    SymbolFont::family();
    plainToolTips(engine);
}

void prepareWithoutControls(QQmlEngine &engine) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    // Loaded meanwhile, for the first symbol drawn.
    SymbolFont::loadInBackground();
}

void plainToolTips(QQmlEngine &engine) {
    // Every `ToolTip.text` of an engine is drawn by one shared tooltip, whose
    // text the style reads as markup when it looks like some. Tooltips show
    // titles and file names, so the shared one shows plain text.
    QQmlComponent component(&engine);
    component.setData(QByteArrayLiteral("import QtQuick\nimport QtQuick.Controls\n"
                                        "Item { Component.onCompleted: {"
                                        " const label = ToolTip.toolTip.contentItem;"
                                        " if (label && label.textFormat !== undefined)"
                                        " label.textFormat = Text.PlainText } }"),
                      QUrl(QStringLiteral("qrc:/Corvane/Ui/PlainToolTips.qml")));
    delete component.create();
}

} // namespace UiKit
