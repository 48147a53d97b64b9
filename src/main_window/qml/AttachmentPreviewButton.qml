import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Corvane.Ui
import Corvane.MainWindow

// One attachment chip of a note card: the kind's symbol (a spinner while
// the file downloads) and the file name, truncated in the middle. A click
// opens the file in the preview.
T.AbstractButton {
    id: chip

    required property RootViewModel root
    required property var entry

    objectName: "attachment-" + entry.fileName
    hoverEnabled: true
    leftPadding: 8
    rightPadding: 8
    topPadding: 5
    bottomPadding: 5
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    text: entry.fileName
    Accessible.name: entry.fileName
    Accessible.onPressAction: if (chip.enabled) chip.clicked()
    ToolTip.visible: hovered && name.truncated
    ToolTip.text: entry.fileName
    ToolTip.delay: 600

    onClicked: root.requestOpenAttachment(entry.attachment)

    contentItem: Row {
        spacing: 5
        Spinner {
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.entry.loading
            size: 10
        }
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            visible: !chip.entry.loading
            name: chip.entry.symbol
            size: Theme.caption
            color: Theme.colors.secondary
        }
        PlainText {
            id: name
            width: Math.min(implicitWidth, 200)
            text: chip.entry.fileName
            elide: Text.ElideMiddle
            maximumLineCount: 1
            font.pixelSize: Theme.caption
            color: Theme.colors.primary
        }
    }
    background: Rectangle {
        radius: height / 2
        color: Theme.colors.inkAt(chip.hovered ? 0.1 : 0.06)
        border.width: chip.visualFocus ? 2 : 0
        border.color: Theme.colors.accentAt(0.6)
    }
}
