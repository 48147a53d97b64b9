import QtQuick
import QtQuick.Layouts
import Corvane.Ui

// A section's empty, loading or locked state: a symbol, a title, an optional
// description and an optional button, centred.
Item {
    id: state

    property string symbol
    property string title
    property string message
    property string actionText
    property bool loading: false
    signal actionClicked()

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight + 120

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(state.width - 40, 420)
        spacing: 10

        Symbol {
            Layout.alignment: Qt.AlignHCenter
            visible: !state.loading && state.symbol !== ""
            name: state.symbol
            size: Theme.title
            color: Theme.colors.secondary
        }
        Row {
            Layout.alignment: Qt.AlignHCenter
            spacing: 10
            Spinner {
                visible: state.loading
                size: 16
                anchors.verticalCenter: parent.verticalCenter
            }
            PlainText {
                width: Math.min(implicitWidth, column.width - 30)
                text: state.title
                font.pixelSize: state.loading ? Theme.body : Theme.title3
                font.weight: state.loading ? Font.Normal : Font.Bold
                color: state.loading ? Theme.colors.secondary : Theme.colors.primary
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
        }
        PlainText {
            Layout.fillWidth: true
            visible: state.message !== ""
            text: state.message
            font.pixelSize: Theme.callout
            color: Theme.colors.secondary
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        PushButton {
            objectName: state.objectName + "Action"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            visible: state.actionText !== ""
            text: state.actionText
            Accessible.name: state.actionText
            onClicked: state.actionClicked()
        }
    }
}
