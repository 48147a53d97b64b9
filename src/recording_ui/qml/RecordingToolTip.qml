import QtQuick
import QtQuick.Templates as T
import Corvane.Ui

// The tooltip of an icon-only button of the recording screens.
T.ToolTip {
    id: tip

    delay: 600
    padding: 6
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    y: parent ? parent.height + 4 : 0
    contentItem: PlainText {
        text: tip.text
        font.pixelSize: Theme.caption
        color: Theme.colors.primary
    }
    background: Rectangle {
        radius: 5
        color: Theme.colors.card
        border.width: 1
        border.color: Theme.colors.separator
    }
}
