import QtQuick
import QtQuick.Layouts
import Corvane.Ui

// One group of a settings form: an optional header, a rounded card holding
// the rows (children), and an optional footer.
ColumnLayout {
    id: section

    property string header
    property string footer
    default property alias rows: card.data

    Layout.fillWidth: true
    spacing: 6

    PlainText {
        visible: section.header !== ""
        Layout.leftMargin: 4
        text: section.header
        font.pixelSize: Theme.callout
        font.weight: Font.DemiBold
        color: Theme.colors.secondary
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: card.implicitHeight + 24
        radius: 10
        color: Theme.colors.card
        border.width: 1
        border.color: Theme.colors.separator
        ColumnLayout {
            id: card
            anchors.fill: parent
            anchors.margins: 12
            spacing: 10
        }
    }
    PlainText {
        visible: section.footer !== ""
        Layout.fillWidth: true
        Layout.leftMargin: 4
        text: section.footer
        wrapMode: Text.Wrap
        font.pixelSize: Theme.caption
        color: Theme.colors.secondary
    }
}
