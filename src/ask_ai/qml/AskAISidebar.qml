import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.AskAI

// The history sidebar: the All / Favorites switch with the refresh button,
// the conversations by day sections, and the updating row while refreshing.
Rectangle {
    id: sidebar

    required property AskAIScreenModel screen
    readonly property var texts: screen.texts

    color: Theme.colors.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: false
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.topMargin: 12
            Layout.bottomMargin: 4
            spacing: 6

            Rectangle {
                objectName: "historyFilter"
                Layout.fillWidth: true
                Layout.preferredHeight: 26
                radius: 7
                color: Theme.colors.inkAt(0.06)
                Accessible.role: Accessible.PageTabList
                Accessible.name: sidebar.texts.conversations

                Row {
                    anchors.fill: parent
                    anchors.margins: 2
                    Repeater {
                        objectName: "historyFilterSegments"
                        model: [false, true]
                        delegate: RowButton {
                            id: segment
                            required property bool modelData
                            readonly property bool chosen: sidebar.screen.chat.favoritesOnly === modelData
                            objectName: modelData ? "favoritesSegment" : "allSegment"
                            width: (parent.width) / 2
                            height: parent.height
                            cornerRadius: 5
                            checkable: true
                            checked: chosen
                            text: modelData ? sidebar.texts.favorites : sidebar.texts.all
                            Accessible.name: text
                            onClicked: sidebar.screen.chat.favoritesOnly = modelData
                            contentItem: Rectangle {
                                radius: 5
                                color: segment.chosen ? Theme.colors.card : "transparent"
                                PlainText {
                                    anchors.centerIn: parent
                                    text: segment.text
                                    font.pixelSize: Theme.callout
                                    font.weight: segment.chosen ? Font.DemiBold : Font.Normal
                                    color: Theme.colors.primary
                                }
                            }
                        }
                    }
                }
            }
            IconButton {
                objectName: "refreshButton"
                symbol: "arrow.clockwise"
                enabled: sidebar.screen.refreshEnabled
                Accessible.name: sidebar.texts.refresh
                ToolTip.visible: hovered
                ToolTip.text: sidebar.texts.refresh
                onClicked: sidebar.screen.refresh()
            }
        }

        ListView {
            id: list
            objectName: "historyList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 2
            leftMargin: 8
            rightMargin: 8
            bottomMargin: 12
            model: sidebar.screen.history
            // The current row's unseen highlight would glide after it whenever
            // rows move, drawing a frame at every step.
            highlightFollowsCurrentItem: false
            reuseItems: true
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            section.property: "section"
            section.delegate: PlainText {
                required property string section
                width: list.width - 16
                leftPadding: 12
                rightPadding: 12
                topPadding: 14
                bottomPadding: 4
                text: section
                font.pixelSize: Theme.caption
                font.weight: Font.DemiBold
                color: Theme.colors.secondary
            }

            delegate: AskAIHistoryRow {
                width: list.width - 16
                screen: sidebar.screen
            }

            PlainText {
                objectName: "historyEmptyText"
                visible: list.count === 0
                width: list.width - 16
                x: 8
                leftPadding: 12
                rightPadding: 12
                topPadding: 30
                bottomPadding: 30
                text: sidebar.screen.history.emptyText
                wrapMode: Text.Wrap
                font.pixelSize: Theme.callout
                color: Theme.colors.secondary
            }
        }

        RowLayout {
            objectName: "updatingRow"
            visible: sidebar.screen.chat.isRefreshing
            Layout.fillHeight: false
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.bottomMargin: 12
            spacing: 8
            Spinner { size: 12 }
            PlainText {
                text: sidebar.texts.updating
                font.pixelSize: Theme.caption
                color: Theme.colors.secondary
            }
        }
    }
}
