pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.MainWindow
import Corvane.HomeDashboard

// The home pane of a library with notes: greeting and date, the capture bar,
// the ask box, the starred notes beside (or above) the tasks due soon, and
// the recent notes by day. Every text and rule comes from its view model.
Flickable {
    id: view
    objectName: "homeDashboard"

    property RootViewModel root: null
    readonly property alias model: dashboard
    readonly property var texts: dashboard.texts

    contentWidth: width
    contentHeight: column.implicitHeight + 48
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    HomeDashboardViewModel {
        id: dashboard
        root: view.root
    }

    ColumnLayout {
        id: column
        x: 28
        y: 20
        width: view.width - 56
        spacing: 0

        // 1. Greeting and date, side by side when both fit, else stacked.
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            GridLayout {
                id: greetingHeader
                objectName: "greetingHeader"
                Layout.fillWidth: true
                readonly property bool sideBySide:
                    dashboard.fitting([greetingText.implicitWidth + 12 + dateLabel.implicitWidth, 0],
                                      column.width - (phoneButton.visible ? phoneButton.implicitWidth + 12 : 0)) === 0
                columns: sideBySide ? 2 : 1
                columnSpacing: 12
                rowSpacing: 4
                PlainText {
                    id: greetingText
                    objectName: "greeting"
                    Accessible.role: Accessible.Heading
                    Layout.alignment: Qt.AlignBaseline
                    text: dashboard.greeting
                    wrapMode: greetingHeader.sideBySide ? Text.NoWrap : Text.Wrap
                    font.pixelSize: 26
                    font.weight: Font.Bold
                    font.letterSpacing: -0.5
                    color: Theme.colors.primary
                }
                PlainText {
                    id: dateLabel
                    objectName: "dateText"
                    Layout.alignment: Qt.AlignBaseline
                    Layout.fillWidth: !greetingHeader.sideBySide
                    text: dashboard.dateText
                    wrapMode: greetingHeader.sideBySide ? Text.NoWrap : Text.Wrap
                    font.pixelSize: 14
                    color: Theme.colors.secondary
                }
            }
            Item { Layout.fillWidth: true }
            PhoneAppButton {
                id: phoneButton
                Layout.alignment: Qt.AlignTop
            }
        }

        // 2. Capture bar.
        HomeCaptureBar {
            objectName: "captureBar"
            Layout.fillWidth: true
            Layout.topMargin: 18
            model: dashboard
            available: column.width - 20
            buttons: dashboard.captureButtons
            dropHint: view.texts.dropAudio
            disabled: dashboard.sessionExpired
            onTriggered: (key) => dashboard.capture(key)
        }

        // 3. Ask box.
        HomeCard {
            id: askBox
            objectName: "askBox"
            visible: dashboard.showsAskBox
            enabled: !dashboard.sessionExpired
            opacity: enabled ? 1 : 0.5
            Layout.fillWidth: true
            Layout.topMargin: 12
            implicitHeight: Math.max(32, askRow.implicitHeight) + 12
            readonly property bool showsChips:
                dashboard.fitting([askLabel.implicitWidth + 10 + chips.implicitWidth, 0], column.width - 28) === 0
            RowLayout {
                id: askRow
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                anchors.topMargin: 6
                anchors.bottomMargin: 6
                spacing: 10
                AbstractButton {
                    id: askButton
                    objectName: "askButton"
                    Layout.fillWidth: true
                    Layout.minimumHeight: 32
                    Accessible.name: view.texts.askPlaceholder
                    Accessible.onPressAction: if (askButton.enabled) askButton.clicked()
                    onClicked: dashboard.ask()
                    LinkPointer {}
                    background: Item {}
                    contentItem: Row {
                        id: askLabel
                        spacing: 6
                        Symbol {
                            name: "sparkles"
                            size: Theme.callout
                            color: Theme.colors.secondary
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        PlainText {
                            text: view.texts.askPlaceholder
                            font.pixelSize: Theme.callout
                            color: Theme.colors.secondary
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
                Row {
                    id: chips
                    visible: askBox.showsChips
                    spacing: 8
                    Repeater {
                        model: [
                            { name: "chipActionItems", text: view.texts.chipActionItems },
                            { name: "chipLatestNote", text: view.texts.chipLatestNote }
                        ]
                        AbstractButton {
                            id: chip
                            required property var modelData
                            objectName: modelData.name
                            Accessible.name: modelData.text
                            Accessible.onPressAction: if (chip.enabled) chip.clicked()
                            onClicked: dashboard.askSuggestion(modelData.text)
                            LinkPointer {}
                            leftPadding: 12
                            rightPadding: 12
                            topPadding: 6
                            bottomPadding: 6
                            contentItem: PlainText {
                                text: chip.modelData.text
                                font.pixelSize: Theme.callout
                                color: Theme.colors.primary
                            }
                            background: Rectangle {
                                radius: height / 2
                                color: Theme.colors.inkAt(chip.hovered ? 0.1 : 0.06)
                            }
                        }
                    }
                }
            }
        }

        // 4. Starred notes and tasks due soon.
        GridLayout {
            id: starredArea
            objectName: "starredArea"
            visible: dashboard.showsStarredArea
            Layout.fillWidth: true
            Layout.topMargin: 26
            readonly property real rowWidth: dashboard.showsStarred && dashboard.showsDueSoon
                                             ? 430 + 18 + 340 : (dashboard.showsStarred ? 430 : 0)
            readonly property bool sideBySide: dashboard.fitting([rowWidth, 0], column.width) === 0
            columns: sideBySide ? 2 : 1
            columnSpacing: 18
            rowSpacing: 22

            ColumnLayout {
                objectName: "starredBlock"
                visible: dashboard.showsStarred
                Layout.fillWidth: true
                Layout.minimumWidth: starredArea.sideBySide ? 430 : 0
                Layout.alignment: Qt.AlignTop
                spacing: 10
                SectionHeader {
                    Layout.fillWidth: true
                    title: view.texts.starred
                    linkText: view.texts.seeAll
                    linkName: "seeAllStarred"
                    onLinkClicked: dashboard.showStarred()
                }
                Row {
                    id: starredGrid
                    Layout.fillWidth: true
                    spacing: 12
                    readonly property real cellWidth: (width - 24) / 3
                    Repeater {
                        model: dashboard.starredCards
                        StarredCard {
                            required property int index
                            objectName: "starredCard-" + index
                            width: starredGrid.cellWidth
                            root: view.root
                            onOpen: (note) => dashboard.openNote(note)
                        }
                    }
                }
            }

            ColumnLayout {
                objectName: "dueBlock"
                visible: dashboard.showsDueSoon
                Layout.alignment: Qt.AlignTop | Qt.AlignLeft
                Layout.fillWidth: !(starredArea.sideBySide && dashboard.showsStarred)
                Layout.preferredWidth: starredArea.sideBySide && dashboard.showsStarred ? 340 : -1
                Layout.maximumWidth: starredArea.sideBySide ? (dashboard.showsStarred ? 340 : 520) : Number.POSITIVE_INFINITY
                spacing: 10
                SectionHeader {
                    Layout.fillWidth: true
                    title: view.texts.dueSoon
                    linkText: view.texts.allTasks
                    linkName: "allTasksLink"
                    onLinkClicked: dashboard.showTasks()
                }
                HomeCard {
                    Layout.fillWidth: true
                    implicitHeight: dueList.contentHeight + 8
                    ListView {
                        id: dueList
                        objectName: "dueList"
                        anchors.fill: parent
                        anchors.topMargin: 4
                        anchors.bottomMargin: 4
                        interactive: false
                        model: dashboard.dueRows
                        delegate: DueTaskRow {
                            width: dueList.width
                            busy: dashboard.dueBusy
                            onToggle: (task) => dashboard.toggleTask(task)
                            onOpen: dashboard.showTasks()
                        }
                    }
                }
            }
        }

        // 5. Recent notes by day.
        RecentSection {
            objectName: "recentSection"
            visible: dashboard.showsRecent
            Layout.fillWidth: true
            Layout.topMargin: 26
            model: dashboard
        }
    }
}
