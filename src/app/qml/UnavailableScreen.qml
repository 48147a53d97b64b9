import QtQuick
import QtQuick.Layouts
import Corvane.Ui

// A screen for content that is not available: a large symbol, a title, a
// description and one or two buttons.
Item {
    id: screen

    property string symbol
    property string title
    property string description
    property string primaryText
    property string secondaryText
    signal primaryClicked()
    signal secondaryClicked()

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(460, screen.width - 80)
        spacing: 12
        Symbol {
            Layout.alignment: Qt.AlignHCenter
            name: screen.symbol
            size: 44
            color: Theme.colors.secondary
        }
        PlainText {
            objectName: "unavailableTitle"
            Layout.fillWidth: true
            text: screen.title
            font.pixelSize: Theme.title2
            font.bold: true
            color: Theme.colors.primary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        PlainText {
            objectName: "unavailableDescription"
            Layout.fillWidth: true
            text: screen.description
            font.pixelSize: Theme.body
            color: Theme.colors.secondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            spacing: 10
            PushButton {
                objectName: "primaryButton"
                text: screen.primaryText
                prominent: true
                onClicked: screen.primaryClicked()
            }
            PushButton {
                objectName: "secondaryButton"
                visible: screen.secondaryText !== ""
                text: screen.secondaryText
                onClicked: screen.secondaryClicked()
            }
        }
    }
}
