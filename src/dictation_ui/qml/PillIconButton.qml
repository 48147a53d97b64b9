import QtQuick
import Corvane.Ui

// A 22 × 22 symbol button of the overlays; `help` names it.
MacIconButton {
    property string help

    size: 22
    textSize: 11
    text: ""
    Accessible.name: help
}
