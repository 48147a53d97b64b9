import QtQuick
import Corvane.Ui

// A stand-in for a feature's prompt card.
Rectangle {
    color: "transparent"
    Text {
        anchors.centerIn: parent
        text: "Meeting detected · Record?"
        color: Theme.colors.primary
        font.pixelSize: 12
    }
}
