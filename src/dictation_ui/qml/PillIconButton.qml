import QtQuick
import QtQuick.Layouts
import Corvane.Ui

// A symbol button of the overlays, `size` square (22 unless set); `help` names it.
IconButton {
    property string help

    size: 22
    textSize: 11
    text: ""
    implicitWidth: size
    implicitHeight: size
    Layout.preferredWidth: size
    Layout.preferredHeight: size
    Accessible.name: help
}
