import QtQuick
import QtQuick.Layouts
import Corvane.Ui

// One row of the setup card after its divider: the icon tile, the title and
// message, and the row's control (its children).
ColumnLayout {
    id: setupRow

    property string symbol
    property string title
    property string message
    property real extraBottom: 0
    default property alias control: controlHolder.data

    spacing: 0

    Rectangle {
        Layout.fillWidth: true
        Layout.leftMargin: 50
        implicitHeight: 1
        color: Theme.colors.separator
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 9
        Layout.bottomMargin: 9 + setupRow.extraBottom
        spacing: 12
        Rectangle {
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 26
            implicitHeight: 26
            radius: 7
            color: Theme.colors.accentAt(0.09)
            Symbol {
                anchors.centerIn: parent
                name: setupRow.symbol
                size: 14
                color: Theme.colors.accent
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2
            PlainText {
                Layout.fillWidth: true
                text: setupRow.title
                wrapMode: Text.Wrap
                font.pixelSize: Theme.callout
                font.weight: Font.Medium
                color: Theme.colors.primary
            }
            PlainText {
                Layout.fillWidth: true
                text: setupRow.message
                wrapMode: Text.Wrap
                font.pixelSize: Theme.caption
                color: Theme.colors.secondary
            }
        }
        Item { Layout.minimumWidth: 12; Layout.preferredWidth: 12 }
        Row {
            id: controlHolder
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
