import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Tasks

// The tasks destination: header with Add Task, the date filter chips and
// custom range, the week strip, status and order, and the grouped list. The
// whole page scrolls as one list; the filters ride in its header.
Item {
    id: screen

    required property TasksScreenModel model
    readonly property var t: model.texts

    objectName: "tasksScreen"

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.background
    }

    ListView {
        id: list
        objectName: "taskList"
        anchors.fill: parent
        clip: true
        model: screen.model.rows
        // The current row's unseen highlight would glide after it whenever
        // rows move, drawing a frame at every step.
        highlightFollowsCurrentItem: false
        spacing: 12
        leftMargin: Math.max(28, (width - 1250) / 2)
        rightMargin: leftMargin
        topMargin: 28
        bottomMargin: 28
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        readonly property real pageWidth: width - leftMargin - rightMargin

        header: ColumnLayout {
            width: list.pageWidth
            spacing: 22

            // Header.
            RowLayout {
                Layout.fillWidth: true
                ColumnLayout {
                    spacing: 6
                    PlainText {
                        text: screen.t.title
                        font.pixelSize: Theme.largeTitle
                        font.weight: Font.Bold
                        color: Theme.colors.primary
                    }
                    PlainText {
                        objectName: "headerSubtitle"
                        text: screen.model.headerSubtitle
                        font.pixelSize: Theme.subheadline
                        color: Theme.colors.secondary
                    }
                }
                Item { Layout.fillWidth: true }
                PushButton {
                    objectName: "addTaskButton"
                    prominent: true
                    text: screen.t.addTask
                    enabled: screen.model.addTaskEnabled
                    onClicked: screen.model.showCreate()
                }
            }

            // Filter chips: one row when they fit, else a grid of columns at least 105 wide.
            Flow {
                objectName: "dateFilters"
                Layout.fillWidth: true
                spacing: 6
                Repeater {
                    model: screen.model.dateFilters
                    delegate: RowButton {
                        id: chip
                        required property var modelData
                        required property int index
                        objectName: "dateFilter" + index
                        cornerRadius: 8
                        Accessible.name: modelData.title
                        Accessible.checked: modelData.selected
                        Accessible.checkable: true
                        onClicked: screen.model.setDateFilter(index)
                        background: Rectangle {
                            radius: 8
                            color: chip.modelData.selected ? Theme.colors.accentAt(0.12) : "transparent"
                        }
                        contentItem: PlainText {
                            leftPadding: 13
                            rightPadding: 13
                            topPadding: 8
                            bottomPadding: 8
                            text: chip.modelData.title
                            font.pixelSize: Theme.callout
                            font.weight: chip.modelData.selected ? Font.DemiBold : Font.Normal
                            color: chip.modelData.selected ? Theme.colors.accent : Theme.colors.secondary
                        }
                    }
                }
            }
            RowLayout {
                objectName: "customRange"
                visible: screen.model.showsCustomRange
                spacing: 10
                PlainText { text: screen.t.from; font.pixelSize: Theme.callout; color: Theme.colors.primary }
                TaskTextField {
                    objectName: "rangeStartField"
                    text: screen.model.rangeStartText
                    inputMask: "9999-99-99"
                    font.pixelSize: Theme.callout
                    color: Theme.colors.primary
                    Accessible.name: screen.t.from
                    onTextEdited: screen.model.setRangeStartText(text)
                }
                PlainText { text: screen.t.to; font.pixelSize: Theme.callout; color: Theme.colors.primary }
                TaskTextField {
                    objectName: "rangeEndField"
                    text: screen.model.rangeEndText
                    inputMask: "9999-99-99"
                    font.pixelSize: Theme.callout
                    color: Theme.colors.primary
                    Accessible.name: screen.t.to
                    onTextEdited: screen.model.setRangeEndText(text)
                }
                Item { Layout.fillWidth: true }
            }
            PlainText {
                objectName: "rangeNotice"
                visible: screen.model.showsCustomRange && text !== ""
                Layout.fillWidth: true
                text: screen.model.rangeNotice
                wrapMode: Text.Wrap
                font.pixelSize: Theme.callout
                color: Theme.colors.destructive
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.colors.separator }

            // Week strip.
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 12
                RowLayout {
                    Layout.fillWidth: true
                    PlainText {
                        objectName: "weekTitle"
                        text: screen.model.weekTitle
                        font.pixelSize: Theme.callout
                        font.weight: Font.Medium
                        color: Theme.colors.primary
                    }
                    Item { Layout.fillWidth: true }
                    IconButton {
                        objectName: "todayButton"
                        text: screen.t.today
                        foreground: Theme.colors.accent
                        onClicked: screen.model.showToday()
                    }
                    IconButton {
                        objectName: "previousWeekButton"
                        symbol: "chevron.left"
                        Accessible.name: screen.t.previousWeek
                        ToolTip.visible: hovered
                        ToolTip.text: screen.t.previousWeek
                        onClicked: screen.model.previousWeek()
                    }
                    IconButton {
                        objectName: "nextWeekButton"
                        symbol: "chevron.right"
                        Accessible.name: screen.t.nextWeek
                        ToolTip.visible: hovered
                        ToolTip.text: screen.t.nextWeek
                        onClicked: screen.model.nextWeek()
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: screen.model.days
                        delegate: Item {
                            id: cell
                            required property var modelData
                            required property int index
                            objectName: "day" + index
                            Layout.fillWidth: true
                            implicitHeight: cellColumn.implicitHeight + 24
                            Accessible.role: Accessible.Button
                            Accessible.name: modelData.accessibleName
                            Accessible.checked: modelData.selected
                            Accessible.onPressAction: screen.model.selectDay(cell.index)
                            TaskCard {
                                anchors.fill: parent
                                cornerRadius: 12
                                selected: cell.modelData.selected
                                hovering: cellHover.hovered
                            }
                            HoverHandler { id: cellHover; cursorShape: Qt.PointingHandCursor }
                            TapHandler { onTapped: screen.model.selectDay(cell.index) }
                            ColumnLayout {
                                id: cellColumn
                                anchors.centerIn: parent
                                spacing: 6
                                readonly property color ink: cell.modelData.selected ? Theme.colors.accent : Theme.colors.primary
                                PlainText { Layout.alignment: Qt.AlignHCenter; text: cell.modelData.weekday; font.pixelSize: Theme.caption; color: cellColumn.ink }
                                PlainText { Layout.alignment: Qt.AlignHCenter; text: cell.modelData.number; font.pixelSize: Theme.title2; font.weight: Font.Medium; color: cellColumn.ink }
                                PlainText { Layout.alignment: Qt.AlignHCenter; text: cell.modelData.count; font.pixelSize: Theme.caption - 1; color: cellColumn.ink }
                            }
                            Rectangle {
                                objectName: "todayMarker"
                                visible: cell.modelData.today
                                width: 4; height: 4; radius: 2
                                color: Theme.colors.accent
                                anchors.horizontalCenter: parent.horizontalCenter
                                anchors.bottom: parent.bottom
                                anchors.bottomMargin: 4
                            }
                        }
                    }
                }
            }

            // List header: the note on dates, status picker and order menu.
            RowLayout {
                Layout.fillWidth: true
                Layout.bottomMargin: 6
                Symbol { name: "bell"; size: Theme.caption; color: Theme.colors.secondary }
                PlainText { text: screen.t.datesUseReminders; font.pixelSize: Theme.caption; color: Theme.colors.secondary }
                Item { Layout.fillWidth: true }
                Picker {
                    objectName: "statusPicker"
                    model: screen.model.statusTitles
                    currentIndex: screen.model.statusIndex
                    Accessible.name: screen.t.status
                    onActivated: index => screen.model.statusIndex = index
                }
                MenuButton {
                    objectName: "sortButton"
                    Accessible.name: screen.model.sortTitle
                    menu: sortMenu
                    contentItem: HoverTarget {
                        Row {
                            spacing: 4
                            Symbol { name: "arrow.up.arrow.down"; size: Theme.callout; color: Theme.colors.primary }
                            PlainText { text: screen.model.sortTitle; font.pixelSize: Theme.callout; color: Theme.colors.primary }
                        }
                    }
                    PopupMenu {
                        id: sortMenu
                        PopupMenuItem { objectName: "sortReminderDate"; text: screen.t.reminderDate; onTriggered: screen.model.newestFirst = false }
                        PopupMenuItem { objectName: "sortNewestFirst"; text: screen.t.newestFirst; onTriggered: screen.model.newestFirst = true }
                    }
                }
            }

            // Empty state.
            ColumnLayout {
                objectName: "emptyState"
                visible: screen.model.isEmpty
                Layout.fillWidth: true
                // A nested layout is only as wide as its widest line: centred in the column.
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 24
                Layout.bottomMargin: 24
                spacing: 10
                Symbol { Layout.alignment: Qt.AlignHCenter; name: "checklist"; size: Theme.largeTitle; color: Theme.colors.tertiary }
                PlainText {
                    Layout.alignment: Qt.AlignHCenter
                    text: screen.model.emptyTitle
                    font.pixelSize: Theme.title3
                    font.weight: Font.DemiBold
                    color: Theme.colors.primary
                }
                PlainText {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.maximumWidth: 420
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: screen.model.emptyMessage
                    font.pixelSize: Theme.callout
                    color: Theme.colors.secondary
                }
                PushButton {
                    objectName: "clearFiltersButton"
                    Layout.alignment: Qt.AlignHCenter
                    visible: screen.model.offersClearFilters
                    text: screen.t.clearFilters
                    onClicked: screen.model.clearFilters()
                }
            }
        }

        delegate: Item {
            id: entry
            required property var model
            required property bool isHeader
            width: list.pageWidth
            implicitHeight: isHeader ? groupHeader.implicitHeight + 4 : taskRow.implicitHeight
            height: implicitHeight

            RowLayout {
                id: groupHeader
                visible: entry.isHeader
                width: parent.width
                anchors.bottom: parent.bottom
                spacing: 8
                PlainText {
                    text: entry.model.headerTitle
                    font.pixelSize: Theme.callout
                    font.weight: Font.DemiBold
                    color: entry.model.headerOverdue ? Theme.colors.destructive : Theme.colors.primary
                }
                PlainText { text: entry.model.headerCount; font.pixelSize: Theme.caption; color: Theme.colors.secondary }
                Rectangle { Layout.fillWidth: true; Layout.leftMargin: 4; implicitHeight: 1; color: Theme.colors.inkAt(0.09) }
            }
            TaskRow {
                id: taskRow
                objectName: "taskRow_" + entry.model.title
                visible: !entry.isHeader
                width: parent.width
                model: screen.model
                task: entry.model
            }
        }

        footer: PlainText {
            objectName: "countText"
            visible: !screen.model.isEmpty
            width: list.pageWidth
            topPadding: 18
            text: screen.model.countText
            font.pixelSize: Theme.caption
            color: Theme.colors.secondary
        }
    }

    // Sheets and the delete question. A sheet lives while its model does.
    property QtObject editorSheet: null
    property QtObject createSheet: null
    Connections {
        target: screen.model
        function onSheetsChanged() { screen.syncSheets() }
    }
    function syncSheets() {
        if (model.editor && !editorSheet) {
            editorSheet = editorComponent.createObject(screen, { model: model.editor })
            editorSheet.closed.connect(model.closeEditor)
            editorSheet.open()
        } else if (!model.editor && editorSheet) {
            editorSheet.destroy()
            editorSheet = null
        }
        if (model.createSheet && !createSheet) {
            createSheet = createComponent.createObject(screen, { model: model.createSheet })
            createSheet.closed.connect(model.closeCreate)
            createSheet.open()
        } else if (!model.createSheet && createSheet) {
            createSheet.destroy()
            createSheet = null
        }
    }
    Component { id: editorComponent; TaskEditorSheet {} }
    Component { id: createComponent; CreateTaskSheet {} }

    Alert {
        objectName: "deleteTaskAlert"
        title: screen.t.deleteTitle
        message: screen.t.deleteMessage
        confirmText: screen.t.deleteConfirm
        cancelText: screen.t.cancel
        destructive: true
        visible: screen.model.deleteAsked
        onConfirmed: screen.model.confirmDelete()
        onCancelled: screen.model.cancelDelete()
    }
}
