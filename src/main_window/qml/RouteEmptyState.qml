import QtQuick
import QtQuick.Layouts
import Corvane.Ui

// The centred empty state of a route or list: a symbol, a title, a message
// and an optional button.
Item {
    id: state

    property string symbol: "rectangle.dashed"
    property string name
    property string message
    property string actionText
    signal actionClicked()

    Accessible.role: Accessible.StaticText
    Accessible.name: name

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 10
        Symbol {
            Layout.alignment: Qt.AlignHCenter
            name: state.symbol
            size: Theme.largeTitle
            color: Theme.colors.tertiary
        }
        PlainText {
            objectName: "emptyStateName"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: state.name
            font.pixelSize: Theme.title3
            font.weight: Font.DemiBold
            color: Theme.colors.primary
        }
        PlainText {
            objectName: "emptyStateMessage"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            visible: state.message !== ""
            text: state.message
            font.pixelSize: Theme.callout
            color: Theme.colors.secondary
        }
        PushButton {
            objectName: "emptyStateAction"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            visible: state.actionText !== ""
            text: state.actionText
            Accessible.name: state.actionText
            onClicked: state.actionClicked()
        }
    }
}
