import QtQuick
import QtQuick.Layouts
import Corvane.Ui

// A labelled row of a settings section: the title on the leading side, the
// value (children) on the trailing side, both centred vertically.
Item {
    id: row

    property string title
    default property alias value: trailing.data

    Layout.fillWidth: true
    implicitWidth: label.implicitWidth + trailing.implicitWidth + 12
    implicitHeight: Math.max(label.implicitHeight, trailing.implicitHeight)

    PlainText {
        id: label
        anchors.left: parent.left
        anchors.right: trailing.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: row.title
        wrapMode: Text.Wrap
        font.pixelSize: Theme.body
        color: Theme.colors.primary
    }
    Row {
        id: trailing
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
    }
}
