import QtQuick
import QtQuick.Layouts
import Corvane.Ui

// The start-up screen: the app's mark, its name and a spinner with the status line.
Item {
    id: screen
    objectName: "startupScreen"

    property string title
    property string status

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 20
        Rectangle {
            objectName: "appLogo"
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 100
            implicitHeight: 100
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
            Layout.alignment: Qt.AlignHCenter
            text: screen.title
            font.pixelSize: Theme.largeTitle
            font.bold: true
            color: Theme.colors.primary
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 8
            Spinner {}
            PlainText {
                text: screen.status
                font.pixelSize: Theme.body
                color: Theme.colors.secondary
            }
        }
    }
}
