import QtQuick
import QtQuick.Layouts
import Corvane.Ui

// One count tile of a result screen: a symbol on a coloured circle, the count
// and its label, on a light rounded fill. Tiles in one row share its width.
Rectangle {
    id: tile

    property int count: 0
    property string label
    property string icon
    property color tint: Theme.colors.accent

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 28
    radius: 12
    color: Theme.colors.inkAt(0.035)
    Accessible.name: label + " " + count

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        spacing: 6
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 30
            implicitHeight: 30
            radius: 15
            color: tile.tint
            Symbol {
                anchors.centerIn: parent
                name: tile.icon
                size: 11
                font.weight: Font.Bold
                color: "white"
            }
        }
        PlainText {
            Layout.alignment: Qt.AlignHCenter
            text: tile.count
            font.pixelSize: Theme.title2
            font.weight: Font.Bold
            color: Theme.colors.primary
        }
        PlainText {
            Layout.alignment: Qt.AlignHCenter
            text: tile.label
            font.pixelSize: Theme.caption
            color: Theme.colors.secondary
        }
    }
}
