import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.Note

// The row of section tabs: symbol, title and a count badge; the selected one
// is underlined in the accent colour.
Flickable {
    id: bar

    required property MacNoteScreenModel screen

    implicitHeight: row.implicitHeight
    contentWidth: row.implicitWidth
    contentHeight: row.implicitHeight
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    Accessible.role: Accessible.PageTabList
    Accessible.name: screen.texts.sections

    Row {
        id: row
        spacing: 6
        Repeater {
            model: bar.screen.tabs
            delegate: MacRowButton {
                id: tabButton
                required property var modelData
                objectName: "noteTab-" + modelData.name
                cornerRadius: 8
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.title
                ToolTip.visible: hovered
                ToolTip.text: modelData.help
                onClicked: bar.screen.selectTab(modelData.tab)
                contentItem: Item {
                    implicitWidth: label.implicitWidth + 24
                    implicitHeight: label.implicitHeight + 18
                    Row {
                        id: label
                        anchors.centerIn: parent
                        spacing: 7
                        Symbol {
                            name: tabButton.modelData.symbol
                            size: Theme.callout
                            height: title.implicitHeight
                            color: title.color
                        }
                        Text {
                            id: title
                            text: tabButton.modelData.title
                            font.pixelSize: Theme.callout
                            font.weight: tabButton.modelData.selected ? Font.DemiBold : Font.Normal
                            color: tabButton.modelData.selected ? Theme.colors.primary : Theme.colors.secondary
                        }
                        Rectangle {
                            visible: tabButton.modelData.countText !== ""
                            anchors.verticalCenter: parent.verticalCenter
                            width: badge.implicitWidth + 12
                            height: badge.implicitHeight + 4
                            radius: height / 2
                            color: Theme.colors.inkAt(0.08)
                            Text {
                                id: badge
                                anchors.centerIn: parent
                                text: tabButton.modelData.countText
                                font.pixelSize: Theme.caption
                                font.weight: Font.DemiBold
                                color: Theme.colors.secondary
                            }
                        }
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 2
                        color: tabButton.modelData.selected ? Theme.colors.accent : "transparent"
                    }
                }
            }
        }
    }
}
