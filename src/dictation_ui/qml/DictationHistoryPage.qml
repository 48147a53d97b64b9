import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.DictationUi

// The dictation history page: header with search and refresh, then the
// loading state, the list of past dictations or an empty state, and the
// load-more footer; deleting asks first.
Rectangle {
    id: page

    required property DictationHistoryViewModel model
    readonly property var t: model.texts

    objectName: "dictationHistoryPage"
    color: Theme.colors.background

    Component.onCompleted: model.appeared()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Header.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.maximumWidth: 1250
            Layout.alignment: Qt.AlignHCenter
            Layout.margins: 28
            spacing: 22

            RowLayout {
                Layout.fillWidth: true
                spacing: 20
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 6
                    PlainText {
                        Layout.fillWidth: true
                        text: page.t.title
                        font.pixelSize: Theme.largeTitle
                        font.weight: Font.Bold
                        color: Theme.colors.primary
                        elide: Text.ElideRight
                    }
                    PlainText {
                        Layout.fillWidth: true
                        text: page.t.subtitle
                        font.pixelSize: Theme.subheadline
                        color: Theme.colors.secondary
                        wrapMode: Text.Wrap
                    }
                }
                IconButton {
                    objectName: "historySettingsButton"
                    Layout.alignment: Qt.AlignTop
                    size: 32
                    symbol: "gearshape"
                    text: page.t.settings
                    Accessible.name: page.t.settings
                    onClicked: page.model.openSettings()
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: searchRow.implicitHeight + 20
                    radius: 8
                    color: Theme.colors.inkAt(0.06)
                    RowLayout {
                        id: searchRow
                        anchors.fill: parent
                        anchors.margins: 10
                        spacing: 8
                        Symbol { name: "magnifyingglass"; size: Theme.body; color: Theme.colors.secondary }
                        TextField {
                            id: searchField
                            objectName: "historySearchField"
                            Layout.fillWidth: true
                            text: page.model.search
                            placeholderText: page.t.searchPlaceholder
                            placeholderTextColor: Theme.colors.tertiary
                            color: Theme.colors.primary
                            font.pixelSize: Theme.body
                            background: null
                            padding: 0
                            Accessible.name: page.t.searchAccessibility
                            onTextEdited: page.model.search = text
                        }
                        IconButton {
                            objectName: "historyClearSearch"
                            visible: page.model.searching
                            Layout.margins: -6
                            size: 28
                            symbol: "xmark.circle.fill"
                            foreground: Theme.colors.secondary
                            Accessible.name: page.t.clearSearch
                            ToolTip.visible: hovered
                            ToolTip.text: page.t.clearSearch
                            onClicked: page.model.clearSearch()
                        }
                    }
                }
                PushButton {
                    objectName: "historyRefreshButton"
                    text: page.model.refreshText
                    enabled: !page.model.busy
                    ToolTip.visible: hovered
                    ToolTip.text: page.t.refreshHelp
                    Accessible.name: page.model.refreshText
                    onClicked: page.model.refresh()
                }
            }

            RowLayout {
                objectName: "historyError"
                visible: page.model.errorText !== ""
                Layout.fillWidth: true
                spacing: 6
                Symbol { name: "exclamationmark.triangle"; size: Theme.callout; color: Theme.colors.destructive }
                PlainText {
                    Layout.fillWidth: true
                    text: page.model.errorText
                    font.pixelSize: Theme.callout
                    color: Theme.colors.destructive
                    wrapMode: Text.Wrap
                }
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.colors.separator }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: page.model.area

            // Loading.
            Item {
                ColumnLayout {
                    objectName: "historyLoading"
                    anchors.centerIn: parent
                    spacing: 10
                    Spinner { Layout.alignment: Qt.AlignHCenter; size: 20 }
                    PlainText { text: page.t.loading; font.pixelSize: Theme.callout; color: Theme.colors.secondary }
                }
            }

            // List.
            ListView {
                id: list
                objectName: "historyList"
                clip: true
                model: page.model.entries
                // The current row's unseen highlight would glide after it whenever
                // rows move, drawing a frame at every step.
                highlightFollowsCurrentItem: false
                spacing: 16
                topMargin: 28
                bottomMargin: 28
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
                readonly property real columnWidth: Math.min(width - 56, 1250)
                header: Item {
                    width: list.width
                    implicitHeight: sectionRow.implicitHeight + 16
                    RowLayout {
                        id: sectionRow
                        x: (list.width - list.columnWidth) / 2
                        width: list.columnWidth
                        PlainText {
                            objectName: "historySectionTitle"
                            text: page.model.sectionTitle
                            font.pixelSize: Theme.headline
                            font.weight: Font.DemiBold
                            color: Theme.colors.primary
                        }
                        Item { Layout.fillWidth: true }
                        PlainText {
                            objectName: "historyCount"
                            text: page.model.countText
                            font.pixelSize: Theme.callout
                            color: Theme.colors.secondary
                        }
                    }
                }
                delegate: DictationHistoryRow {
                    x: (list.width - list.columnWidth) / 2
                    width: list.columnWidth
                    texts: page.t
                    busy: page.model.busy
                    onCopyClicked: page.model.copy(index)
                    onDeleteClicked: page.model.requestDelete(index)
                }
            }

            // Empty.
            Item {
                ColumnLayout {
                    objectName: "historyEmpty"
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 56, 420)
                    spacing: 16
                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: 72
                        implicitHeight: 72
                        radius: 20
                        color: Theme.colors.accentAt(0.08)
                        Symbol {
                            anchors.centerIn: parent
                            name: page.model.emptySymbol
                            size: 30
                            color: Theme.colors.accent
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        PlainText {
                            objectName: "historyEmptyTitle"
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: page.model.emptyTitle
                            font.pixelSize: Theme.title2
                            font.weight: Font.DemiBold
                            color: Theme.colors.primary
                        }
                        PlainText {
                            objectName: "historyEmptyMessage"
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: page.model.emptyMessage
                            font.pixelSize: Theme.body
                            color: Theme.colors.secondary
                        }
                    }
                    PushButton {
                        objectName: "historyEmptyClearSearch"
                        visible: page.model.emptyAction === DictationHistoryViewModel.ClearSearch
                        Layout.alignment: Qt.AlignHCenter
                        text: page.t.clearSearch
                        onClicked: page.model.clearSearch()
                    }
                    RowLayout {
                        objectName: "historyHoldHint"
                        visible: page.model.emptyAction === DictationHistoryViewModel.HoldHint
                        Layout.alignment: Qt.AlignHCenter
                        spacing: 6
                        Symbol { name: "keyboard"; size: Theme.callout; color: Theme.colors.secondary }
                        PlainText { text: page.model.holdHint; font.pixelSize: Theme.callout; color: Theme.colors.secondary }
                    }
                    PushButton {
                        objectName: "historyEnableButton"
                        visible: page.model.emptyAction === DictationHistoryViewModel.EnableDictation
                        Layout.alignment: Qt.AlignHCenter
                        prominent: true
                        text: page.t.enable
                        onClicked: page.model.enableDictation()
                    }
                }
            }
        }

        // Load-more footer.
        PushButton {
            objectName: "historyLoadMore"
            visible: page.model.loadMoreVisible
            Layout.alignment: Qt.AlignHCenter
            Layout.margins: 16
            text: page.model.loadMoreText
            enabled: !page.model.busy
            onClicked: page.model.loadMore()
        }
    }

    Alert {
        objectName: "historyDeleteAlert"
        title: page.t.deleteTitle
        message: page.t.deleteMessage
        confirmText: page.t.delete
        cancelText: page.t.cancel
        destructive: true
        visible: page.model.confirmingDelete
        onConfirmed: page.model.confirmDelete()
        onCancelled: page.model.cancelDelete()
    }
}
