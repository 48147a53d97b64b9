pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.MainWindow

// The trailing column: its toolbar (back, title, search, Record), the
// offline or sync-error banner, what the current route shows and the trash
// undo toast. A route shows its registered screen, or an empty state naming it.
Rectangle {
    id: column

    required property RootViewModel root
    readonly property var texts: root.texts

    color: Theme.colors.background

    Connections {
        target: column.root
        function onSearchFocusRequested() {
            search.forceActiveFocus()
            search.selectAll()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Toolbar.
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 52
            Layout.leftMargin: 12
            Layout.rightMargin: 16
            spacing: 10

            IconButton {
                objectName: "backButton"
                visible: column.root.showsToolbarBack
                symbol: "chevron.left"
                Accessible.name: column.texts.back
                ToolTip.visible: hovered
                ToolTip.text: column.texts.back
                onClicked: column.root.back()
            }
            PlainText {
                objectName: "detailTitle"
                Layout.fillWidth: true
                Layout.leftMargin: column.root.showsToolbarBack ? 0 : 8
                text: column.root.title
                elide: Text.ElideRight
                font.pixelSize: Theme.title3
                font.weight: Font.Bold
                color: Theme.colors.primary
            }
            TextField {
                id: search
                objectName: "searchField"
                visible: column.root.showsSearch
                Layout.preferredWidth: 240
                placeholderText: column.root.searchPrompt
                text: column.root.home.searchText
                font.pixelSize: Theme.body
                color: Theme.colors.primary
                placeholderTextColor: Theme.colors.tertiary
                selectByMouse: true
                leftPadding: 28
                Accessible.name: column.root.searchPrompt
                onTextEdited: column.root.home.searchText = text
                Keys.onEscapePressed: {
                    column.root.home.searchText = ""
                    search.focus = false
                }
                background: Rectangle {
                    radius: 7
                    color: Theme.colors.inkAt(0.06)
                    border.width: search.activeFocus ? 2 : 0
                    border.color: Theme.colors.accentAt(0.6)
                    Symbol {
                        x: 9
                        anchors.verticalCenter: parent.verticalCenter
                        name: "magnifyingglass"
                        size: Theme.callout
                        color: Theme.colors.tertiary
                    }
                }
            }
            PushButton {
                objectName: "recordButton"
                prominent: true
                enabled: column.root.recordEnabled
                text: column.texts.record
                Accessible.name: column.texts.record
                onClicked: column.root.record()
            }
        }

        // Banner.
        OfflineNotice {
            objectName: "offlineBanner"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 12
            visible: column.root.banner === "offline"
            offline: column.root.banner === "offline"
            text: column.texts.offline
        }
        Rectangle {
            objectName: "syncErrorBanner"
            visible: column.root.banner === "syncError"
            Layout.fillWidth: true
            Layout.preferredHeight: visible ? errorRow.implicitHeight + 28 : 0
            color: Theme.colors.inkAt(0.05)
            RowLayout {
                id: errorRow
                anchors.fill: parent
                anchors.margins: 14
                spacing: 12
                Symbol {
                    name: "icloud.slash"
                    color: Theme.colors.secondary
                }
                PlainText {
                    objectName: "syncErrorText"
                    Layout.fillWidth: true
                    text: column.root.home.syncError
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.callout
                    color: Theme.colors.primary
                }
                PushButton {
                    objectName: "retryButton"
                    text: column.texts.retry
                    enabled: column.root.retryEnabled
                    onClicked: column.root.retry()
                }
            }
        }

        // Content of the route.
        Item {
            id: content
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                objectName: "loadingView"
                anchors.centerIn: parent
                visible: column.root.detailRoute === "loading"
                spacing: 10
                Spinner { Layout.alignment: Qt.AlignHCenter; size: 20 }
                PlainText {
                    text: column.texts.loading
                    font.pixelSize: Theme.callout
                    color: Theme.colors.secondary
                }
            }
            RouteEmptyState {
                objectName: "loadErrorView"
                anchors.fill: parent
                visible: column.root.detailRoute === "loadError"
                symbol: "externaldrive.badge.exclamationmark"
                name: column.texts.loadFailed
                message: column.root.home.loadError
                actionText: column.texts.tryAgain
                onActionClicked: column.root.tryAgain()
            }
            NoteList {
                objectName: "noteList"
                anchors.fill: parent
                visible: column.root.detailRoute === "noteList" && !screen.active
                root: column.root
            }
            Loader {
                id: screen
                objectName: "routeScreen"
                anchors.fill: parent
                active: column.root.detailComponent.toString() !== ""
                source: column.root.detailComponent
                onLoaded: item.root = column.root
            }
            RouteEmptyState {
                objectName: "routeEmptyState"
                anchors.fill: parent
                visible: column.root.showsRouteEmptyState
                name: column.root.detailRouteName
                message: column.texts.notYetAvailable
            }

            // Dropping an audio file anywhere on the library pane opens the
            // import sheet for it; other screens take their own drops.
            DropArea {
                objectName: "audioDropArea"
                anchors.fill: parent
                enabled: column.root.acceptsAudioDrop
                onEntered: (drag) => { drag.accepted = column.root.dragEntered(drag.urls) }
                onExited: column.root.dragExited()
                onDropped: (drop) => {
                    if (column.root.dropFiles(drop.urls))
                        drop.acceptProposedAction()
                }
            }
            Rectangle {
                objectName: "dropOutline"
                anchors.fill: parent
                anchors.margins: 10
                visible: column.root.dropTargeted
                radius: 12
                color: "transparent"
                border.width: 2
                border.color: Theme.colors.accent
            }

            Toast {
                objectName: "refusalToast"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: undoToast.shown ? undoToast.top : parent.bottom
                anchors.bottomMargin: undoToast.shown ? 10 : 24
                shown: column.root.home.refusalMessage !== ""
                symbol: "hourglass"
                text: column.root.home.refusalMessage
            }
            TrashUndoToast {
                id: undoToast
                objectName: "undoToast"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 24
                shown: column.root.toastVisible
                text: column.texts.trashMoved
                undoText: column.texts.undo
                onUndo: column.root.requestUndoTrash()
                onHoveringChanged: (hovering) => column.root.toastHovering = hovering
            }
        }
    }
}
