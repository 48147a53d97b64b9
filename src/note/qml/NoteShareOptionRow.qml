import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui

// One switch row of the publish card: symbol, title and subtitle, a spinner
// while a request runs, and the switch. A click anywhere on the row flips it.
Item {
    id: row

    property string symbol
    property string title
    property string subtitle
    property bool checked
    property bool busy

    signal toggleRequested()

    implicitHeight: layout.implicitHeight + 28
    Accessible.role: Accessible.CheckBox
    Accessible.name: title
    Accessible.checked: checked
    Accessible.onPressAction: if (!row.busy) row.toggleRequested()

    MouseArea {
        anchors.fill: parent
        enabled: !row.busy
        onClicked: row.toggleRequested()
    }
    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: 14
        spacing: 14
        Item {
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            Symbol { anchors.centerIn: parent; name: row.symbol; size: 16; color: Theme.colors.accent }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            PlainText {
                Layout.fillWidth: true
                text: row.title
                font.pixelSize: Theme.body
                font.weight: Font.Medium
                color: Theme.colors.primary
                elide: Text.ElideRight
            }
            PlainText {
                Layout.fillWidth: true
                text: row.subtitle
                font.pixelSize: Theme.caption
                color: Theme.colors.secondary
                wrapMode: Text.Wrap
            }
        }
        Spinner { visible: row.busy; size: 12 }
        Toggle {
            objectName: row.objectName + "Switch"
            checked: row.checked
            enabled: !row.busy
            Accessible.name: row.title
            // The row's handler decides; the switch only shows the model's value.
            onToggled: { checked = Qt.binding(() => row.checked); row.toggleRequested() }
        }
    }
}
