import QtQuick
import QtQuick.Templates as T
import Corvane.Ui

// One item of a PopupMenu: an optional symbol and the text; `destructive` draws it red.
T.MenuItem {
    id: item

    property string symbol
    property bool destructive: false
    readonly property ThemeColors colors: menu && menu.colors ? menu.colors : Theme.colors

    hoverEnabled: true
    leftPadding: 8
    rightPadding: 12
    topPadding: 4
    bottomPadding: 4
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    opacity: enabled ? 1 : 0.4

    readonly property color ink: highlighted ? "white" : (destructive ? colors.destructive : colors.primary)

    contentItem: Row {
        spacing: 6
        Symbol {
            width: 16
            height: label.implicitHeight
            name: item.symbol
            visible: item.symbol !== ""
            size: Theme.body
            color: item.ink
        }
        PlainText {
            id: label
            text: item.text
            font.pixelSize: Theme.body
            color: item.ink
        }
        // A submenu opens to the side.
        Symbol {
            height: label.implicitHeight
            visible: item.subMenu !== null
            name: "chevron.right"
            size: Theme.caption
            color: item.ink
        }
    }
    background: Rectangle {
        radius: 4
        color: item.highlighted ? (item.destructive ? item.colors.destructive : item.colors.accent) : "transparent"
    }
}
