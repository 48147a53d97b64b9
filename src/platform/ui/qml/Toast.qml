import QtQuick
import QtQuick.Layouts
import Corvane.Ui

// A floating capsule with a symbol, a text and an optional action, shown
// while `shown`; it slides up and fades in. Place it at the bottom of a window.
Item {
    id: toast

    property bool shown: false
    property string symbol
    property string text
    property string actionText
    property ThemeColors colors: Theme.colors

    signal actionTriggered()

    implicitWidth: glass.implicitWidth
    implicitHeight: glass.implicitHeight
    visible: opacity > 0
    opacity: shown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }

    FloatingGlass {
        id: glass
        objectName: "toastGlass"
        y: toast.shown ? 0 : 12
        Behavior on y { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
        width: parent.width
        height: parent.height
        implicitWidth: row.implicitWidth + 28
        implicitHeight: Math.max(36, row.implicitHeight + 12)
        radius: height / 2
        colors: toast.colors

        RowLayout {
            id: row
            anchors.centerIn: parent
            spacing: 8
            Symbol {
                visible: toast.symbol !== ""
                name: toast.symbol
                color: toast.colors.secondary
            }
            PlainText {
                text: toast.text
                font.pixelSize: Theme.body
                color: toast.colors.primary
            }
            IconButton {
                objectName: "toastAction"
                visible: toast.actionText !== ""
                text: toast.actionText
                size: 24
                colors: toast.colors
                foreground: toast.colors.accent
                onClicked: toast.actionTriggered()
            }
        }
    }
}
