import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.Note

// The row of section tabs: symbol, title and a count badge; the selected one
// is underlined in the accent colour. Narrower than its tabs, the row scrolls
// sideways (drag or wheel) and keeps the selected tab in view.
Flickable {
    id: bar
    objectName: "noteTabBar"

    required property NoteScreenModel screen

    // Scrolls the least that shows the whole of the selected tab.
    function revealSelected() {
        for (let i = 0; i < tabs.count; ++i) {
            const tab = tabs.itemAt(i)
            if (tab && tab.modelData.selected) {
                const most = Math.max(0, contentWidth - width)
                contentX = Math.min(most, Math.max(0, Math.min(tab.x, Math.max(contentX, tab.x + tab.width - width))))
                return
            }
        }
    }
    onWidthChanged: Qt.callLater(revealSelected)

    // A mouse wheel turns the row sideways.
    WheelHandler {
        target: null
        onWheel: event => {
            const delta = Math.abs(event.angleDelta.x) > Math.abs(event.angleDelta.y) ? event.angleDelta.x : event.angleDelta.y
            bar.contentX = Math.max(0, Math.min(bar.contentWidth - bar.width, bar.contentX - delta / 2))
        }
    }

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
        onPositioningComplete: bar.revealSelected()
        Repeater {
            id: tabs
            model: bar.screen.tabs
            delegate: RowButton {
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
                        PlainText {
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
                            PlainText {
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
