import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.AskAI

// One conversation of the history: its title (with a star when starred), its
// note or "All notes", a highlight when open, and its context menu.
RowButton {
    id: row

    required property AskAIScreenModel screen
    required property int index
    required property QtObject conversation
    required property string title
    required property string subtitle
    required property string symbol
    required property bool starred
    required property bool selected
    required property string favoriteText

    objectName: "historyRow" + index
    cornerRadius: 8
    enabled: screen.rowsEnabled
    Accessible.name: title
    ToolTip.visible: hovered
    ToolTip.text: title
    ToolTip.delay: 600
    onClicked: screen.select(conversation)

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup()
    }

    contentItem: Rectangle {
        implicitWidth: column.implicitWidth + 24
        implicitHeight: column.implicitHeight + 16
        radius: 8
        color: row.selected ? Theme.colors.accentAt(Theme.dark ? 0.22 : 0.09) : "transparent"

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.topMargin: 8
            anchors.bottomMargin: 8
            spacing: 3

            RowLayout {
                Layout.fillWidth: true
                spacing: 5
                PlainText {
                    Layout.fillWidth: true
                    text: row.title
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 13
                    font.weight: row.selected ? Font.DemiBold : Font.Normal
                    color: Theme.colors.primary
                }
                Symbol {
                    visible: row.starred
                    name: "star.fill"
                    size: 9
                    color: Theme.colors.secondary
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                Symbol {
                    name: row.symbol
                    size: 9.5
                    color: Theme.colors.secondary
                }
                PlainText {
                    Layout.fillWidth: true
                    text: row.subtitle
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 11
                    color: Theme.colors.secondary
                }
            }
        }
    }

    PopupMenu {
        id: menu
        objectName: "historyRowMenu"
        PopupMenuItem {
            objectName: "favoriteMenuItem"
            symbol: "star"
            text: row.favoriteText
            onTriggered: row.screen.toggleFavorite(row.conversation)
        }
        PopupMenuItem {
            objectName: "deleteMenuItem"
            symbol: "trash"
            destructive: true
            text: row.screen.texts.deleteEllipsis
            enabled: row.screen.deleteEnabled
            onTriggered: row.screen.askDelete(row.conversation)
        }
    }
}
