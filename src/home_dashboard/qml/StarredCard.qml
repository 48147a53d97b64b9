import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui

// One starred note as a tile: kind symbol, title, date and duration. A click
// anywhere on it opens the note; hovering outlines it in the accent.
AbstractButton {
    id: card

    required property var note
    required property string title
    required property string symbol
    required property string meta
    signal open(var note)

    implicitHeight: body.implicitHeight + 28
    Accessible.name: title
    Accessible.onPressAction: if (card.enabled) card.clicked()
    onClicked: card.open(card.note)
    LinkPointer {}

    background: HomeCard {
        Rectangle {
            objectName: "hoverOutline"
            anchors.fill: parent
            visible: card.hovered
            radius: 14
            color: "transparent"
            border.width: 1
            border.color: Theme.colors.accentAt(0.28)
        }
    }
    contentItem: Item {
        ColumnLayout {
            id: body
            anchors.fill: parent
            anchors.margins: 0
            spacing: 8
            Symbol {
                Layout.alignment: Qt.AlignLeft
                name: card.symbol
                size: 14
                font.weight: Font.Medium
                color: Theme.colors.accent
            }
            PlainText {
                Layout.fillWidth: true
                text: card.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Theme.colors.primary
            }
            PlainText {
                Layout.fillWidth: true
                text: card.meta
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: Theme.caption
                color: Theme.colors.secondary
            }
        }
    }
    padding: 14
}
