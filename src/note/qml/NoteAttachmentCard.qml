import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import QtQuick.Layouts
import Corvane.Ui

// One attachment: its kind's symbol, its name, the size and date (or the
// download in progress), and a menu with open, show in folder and delete.
// A click opens it.
T.AbstractButton {
    id: card

    required property int index
    required property string fileName
    required property string symbol
    required property string detail
    required property bool isDownloading
    required property bool canReveal
    property var texts: ({})

    signal openRequested()
    signal revealRequested()
    signal deleteRequested()

    objectName: "attachmentCard-" + fileName
    hoverEnabled: true
    Accessible.name: fileName
    Accessible.onPressAction: if (card.enabled) card.clicked()
    onClicked: openRequested()

    LinkPointer {}

    background: Rectangle {
        radius: 12
        color: Theme.colors.background
        border.width: 1
        border.color: Theme.colors.inkAt(card.hovered ? 0.16 : 0.08)
    }
    contentItem: RowLayout {
        spacing: 13
        Rectangle {
            Layout.leftMargin: 13
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            radius: 9
            color: Theme.colors.inkAt(0.06)
            Symbol { anchors.centerIn: parent; name: card.symbol; size: 20; color: Theme.colors.accent }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 5
            PlainText {
                Layout.fillWidth: true
                text: card.fileName
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.pixelSize: Theme.body
                font.weight: Font.Medium
                color: Theme.colors.primary
            }
            RowLayout {
                objectName: "downloadingLine"
                visible: card.isDownloading
                spacing: 6
                Spinner { size: 10 }
                PlainText { text: card.texts.downloading; font.pixelSize: Theme.caption; color: Theme.colors.secondary }
            }
            PlainText {
                objectName: "detailLine"
                visible: !card.isDownloading
                text: card.detail
                font.pixelSize: Theme.caption
                color: Theme.colors.secondary
            }
        }
        MenuButton {
            objectName: "attachmentMenuButton"
            Layout.rightMargin: 13
            Accessible.name: card.texts.more
            menu: menu
            contentItem: HoverTarget {
                size: 28
                Symbol { name: "ellipsis"; color: Theme.colors.secondary }
            }
            PopupMenu {
                id: menu
                PopupMenuItem { objectName: "attachmentOpen"; text: card.texts.open; symbol: "eye"; onTriggered: card.openRequested() }
                PopupMenuItem {
                    objectName: "attachmentReveal"
                    text: card.texts.showInFolder
                    symbol: "folder"
                    visible: card.canReveal
                    height: visible ? implicitHeight : 0
                    onTriggered: card.revealRequested()
                }
                PopupMenuSeparator {}
                PopupMenuItem {
                    objectName: "attachmentDelete"
                    text: card.texts.delete
                    symbol: "trash"
                    destructive: true
                    onTriggered: card.deleteRequested()
                }
            }
        }
    }
}
