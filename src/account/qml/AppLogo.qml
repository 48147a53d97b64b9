import QtQuick
import Corvane.Ui

// The product's logo: a sound wave on a rounded accent tile. Decorative.
Rectangle {
    id: logo

    property real size: 58

    implicitWidth: size
    implicitHeight: size
    radius: size * 0.24
    gradient: Gradient {
        GradientStop { position: 0; color: Qt.lighter(Theme.colors.accent, 1.25) }
        GradientStop { position: 1; color: Theme.colors.accent }
    }
    Accessible.ignored: true

    Symbol {
        anchors.centerIn: parent
        name: "waveform"
        size: logo.size * 0.5
        color: "white"
    }
}
