import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Corvane.Ui

// A header button that opens a side pane: title and symbol, or the symbol
// alone when the screen says the titles do not fit; filled with its tint
// while its pane is open.
T.AbstractButton {
    id: button

    property string title
    property string symbol
    property string help
    property color tint
    property bool active: false
    property bool showsTitle: true
    // Its width with the symbol alone, and what the title adds to it, whichever shows.
    readonly property real symbolWidth: leftPadding + glyph.implicitWidth + rightPadding
    readonly property real titleWidth: content.spacing + label.implicitWidth

    hoverEnabled: true
    padding: 0
    leftPadding: 10
    rightPadding: 10
    topPadding: 6
    bottomPadding: 6
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    Accessible.name: title
    Accessible.onPressAction: if (button.enabled) button.clicked()
    ToolTip.visible: hovered
    ToolTip.text: help

    contentItem: Row {
        id: content
        spacing: 5
        Symbol {
            id: glyph
            name: button.symbol
            color: button.active ? Theme.colors.onAccent : button.tint
            height: label.implicitHeight
        }
        PlainText {
            id: label
            objectName: "sidePaneButtonTitle"
            visible: button.showsTitle
            text: button.title
            font.pixelSize: Theme.body
            color: button.active ? Theme.colors.onAccent : button.tint
        }
    }
    background: Rectangle {
        radius: 7
        color: Qt.rgba(button.tint.r, button.tint.g, button.tint.b, button.active ? 0.88 : (button.hovered ? 0.2 : 0.13))
        border.width: 1
        border.color: Qt.rgba(button.tint.r, button.tint.g, button.tint.b, button.active ? 0 : 0.28)
    }
}
