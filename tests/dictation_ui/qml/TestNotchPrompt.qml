import QtQuick
import Corvane.Ui

// A stand-in for a feature's notch card: the notch is black in both schemes.
Rectangle {
    color: "transparent"
    Text {
        anchors.centerIn: parent
        text: "Meeting detected · Record?"
        color: Theme.darkColors.primary
        font.pixelSize: 12
    }
}
