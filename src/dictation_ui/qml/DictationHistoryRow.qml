import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui

// One past dictation as a card: metadata and the Formatted badge, the text,
// then the word count with the delete and copy buttons.
Rectangle {
    id: row

    required property int index
    required property string entryId
    required property string text
    required property string metadata
    required property bool formatted
    required property string words
    required property bool copied
    required property string copyText
    required property string copySymbol
    property var texts: ({})
    property bool busy: false

    signal copyClicked()
    signal deleteClicked()

    objectName: "historyRow" + index
    implicitHeight: card.implicitHeight + 40
    radius: 12
    color: Theme.colors.card
    border.width: 1
    border.color: Theme.colors.inkAt(0.08)

    ColumnLayout {
        id: card
        anchors.fill: parent
        anchors.margins: 20
        spacing: 16

        // Metadata and badge on one row when both fit, else the badge below.
        Item {
            id: metadataLine
            readonly property bool oneRow: metadataMetrics.advanceWidth + badgeBox.implicitWidth + 16 <= width
            readonly property real badgeHeight: badgeBox.visible ? badgeBox.implicitHeight : 0
            Layout.fillWidth: true
            implicitHeight: oneRow ? Math.max(metadataText.implicitHeight, badgeHeight)
                                   : metadataText.implicitHeight + (badgeBox.visible ? 8 + badgeHeight : 0)
            TextMetrics { id: metadataMetrics; font: metadataText.font; text: row.metadata }
            PlainText {
                id: metadataText
                objectName: "historyMetadata"
                width: metadataLine.oneRow ? implicitWidth : metadataLine.width
                y: metadataLine.oneRow ? (metadataLine.height - height) / 2 : 0
                text: row.metadata
                wrapMode: Text.Wrap
                font.pixelSize: Theme.caption
                color: Theme.colors.secondary
            }
            Rectangle {
                id: badgeBox
                objectName: "historyFormattedBadge"
                visible: row.formatted
                x: metadataLine.oneRow ? metadataLine.width - width : 0
                y: metadataLine.oneRow ? (metadataLine.height - height) / 2 : metadataText.height + 8
                width: implicitWidth
                height: implicitHeight
                implicitWidth: badge.implicitWidth + 16
                implicitHeight: badge.implicitHeight + 8
                radius: height / 2
                color: Theme.colors.accentAt(0.08)
                Row {
                    id: badge
                    anchors.centerIn: parent
                    spacing: 4
                    Symbol { name: "sparkles"; size: Theme.caption; color: Theme.colors.accent }
                    PlainText { text: row.texts.formatted; font.pixelSize: Theme.caption; color: Theme.colors.accent }
                }
            }
        }
        TextEdit {
            objectName: "historyText"
            Layout.fillWidth: true
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            text: row.text
            font.pixelSize: Theme.body
            color: Theme.colors.primary
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.colors.separator }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            PlainText {
                objectName: "historyWords"
                text: row.words
                font.pixelSize: Theme.caption
                color: Theme.colors.secondary
            }
            Item { Layout.fillWidth: true }
            IconButton {
                objectName: "historyDelete" + row.index
                size: 28
                symbol: "trash"
                enabled: !row.busy
                Accessible.name: row.texts.deleteDictation
                ToolTip.visible: hovered
                ToolTip.text: row.texts.deleteDictation
                onClicked: row.deleteClicked()
            }
            PushButton {
                objectName: "historyCopy" + row.index
                text: row.copyText
                Accessible.name: row.copyText
                onClicked: row.copyClicked()
                contentItem: Row {
                    spacing: 6
                    Symbol { name: row.copySymbol; size: Theme.body; color: Theme.colors.primary; anchors.verticalCenter: parent.verticalCenter }
                    PlainText { text: row.copyText; font.pixelSize: Theme.body; color: Theme.colors.primary }
                }
            }
        }
    }
}
