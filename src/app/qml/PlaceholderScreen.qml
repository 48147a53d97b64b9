import QtQuick
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Services

// Stands for a screen that a later part of the app provides, named by its route.
Item {
    id: screen
    objectName: "placeholderScreen"

    property string name
    property bool showsContinue: false
    signal continueClicked()

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 14
        PlainText {
            objectName: "placeholderName"
            Layout.alignment: Qt.AlignHCenter
            text: screen.name
            font.pixelSize: Theme.title
            font.bold: true
            color: Theme.colors.secondary
        }
        PushButton {
            objectName: "continueButton"
            Layout.alignment: Qt.AlignHCenter
            visible: screen.showsContinue
            text: LanguageManager.text("landing.continue", "", LanguageManager.revision)
            onClicked: screen.continueClicked()
        }
    }
}
