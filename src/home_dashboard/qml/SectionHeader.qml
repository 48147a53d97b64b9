import QtQuick
import QtQuick.Layouts
import Corvane.Ui

// A dashboard section's header: its title, and at the trailing edge a link
// to the full list.
RowLayout {
    id: header

    property string title
    property string linkText
    property alias linkName: link.objectName
    signal linkClicked()

    spacing: 8

    PlainText {
        Layout.alignment: Qt.AlignBaseline
        text: header.title
        Accessible.role: Accessible.Heading
        font.pixelSize: Theme.headline
        font.weight: Font.DemiBold
        color: Theme.colors.primary
    }
    Item { Layout.fillWidth: true }
    TextLinkButton {
        id: link
        Layout.rightMargin: -6
        text: header.linkText
        onClicked: header.linkClicked()
    }
}
