import QtQuick
import QtQuick.Templates as T
import Corvane.Ui

// A modal sheet over its window: centred, dimming the window, closed by
// Escape. Children are its content. While open it holds the focus, so window
// key monitors stay quiet.
T.Popup {
    id: sheet

    property ThemeColors colors: Theme.colors
    // The field that has the keys as the sheet opens: made its focus as the
    // sheet starts to show, so nothing typed while it fades in is lost.
    property Item initialFocus: null

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    dim: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape
    onAboutToShow: if (initialFocus) initialFocus.focus = true
    padding: 20
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    background: Rectangle {
        objectName: "sheetBackground"
        radius: 12
        color: sheet.colors.background
        border.width: 1
        border.color: sheet.colors.glassBorder
        SoftShadow {
            z: -1
            anchors.fill: parent
            radius: parent.radius
            blur: 16
            offsetY: 8
            color: sheet.colors.glassShadowWide
        }
    }
    T.Overlay.modal: Rectangle {
        color: sheet.colors.blackAt(sheet.colors.dark ? 0.4 : 0.2)
    }
    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150; easing.type: Easing.OutQuad }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120; easing.type: Easing.OutQuad }
    }
}
