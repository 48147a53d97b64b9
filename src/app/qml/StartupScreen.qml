import QtQuick
import Corvane.Ui

// The start-up screen: the app's mark, its name and a spinner with the status line.
Item {
    id: screen
    objectName: "startupScreen"

    property string title
    property string status

    // Positioners, not layouts: the first frame needs nothing of Qt Quick Layouts.
    Column {
        anchors.centerIn: parent
        spacing: 20
        Rectangle {
            objectName: "appLogo"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 100
            height: 100
            radius: 22
            color: Theme.colors.accent
            Symbol {
                anchors.centerIn: parent
                name: "waveform"
                size: 60
                color: "white"
            }
        }
        PlainText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: screen.title
            font.pixelSize: Theme.largeTitle
            font.bold: true
            color: Theme.colors.primary
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            Spinner { anchors.verticalCenter: parent.verticalCenter }
            PlainText {
                anchors.verticalCenter: parent.verticalCenter
                text: screen.status
                font.pixelSize: Theme.body
                color: Theme.colors.secondary
            }
        }
    }
}
