import QtQuick
import QtQuick.Layouts
import Corvane.Ui
import Corvane.MainWindow

// The main window's content over an open library: the sidebar and the detail
// column side by side, the window's alerts, the sheet of the current sheet
// route and the window's keyboard commands. Everything shown comes from
// `root`; the view only binds and forwards clicks and keys.
Rectangle {
    id: view
    objectName: "mac.home"

    required property RootViewModel root
    // The account row asks for the settings window.
    signal settingsRequested()

    readonly property var texts: root.texts
    readonly property bool windowActive: Window.active

    color: Theme.colors.background
    Accessible.name: texts.productName

    Component.onCompleted: root.appeared()
    onWindowActiveChanged: root.windowActiveChanged(windowActive)

    Shortcut { sequence: "Ctrl+N"; onActivated: view.root.newNote() }
    Shortcut { sequence: "Ctrl+O"; onActivated: view.root.importAudio() }
    Shortcut { sequence: "Ctrl+F"; onActivated: view.root.focusSearch() }
    Shortcut { sequence: "Ctrl+R"; onActivated: view.root.retry() }
    // Ctrl+[ is the note page's own back (one owner: a key bound twice fires neither).
    Shortcut { sequence: "Alt+Left"; enabled: view.root.canGoBack; onActivated: view.root.back() }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Sidebar {
            objectName: "sidebar"
            Layout.fillHeight: true
            Layout.preferredWidth: 220
            Layout.minimumWidth: 190
            Layout.maximumWidth: 280
            root: view.root
            onSettingsRequested: view.settingsRequested()
        }
        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            color: Theme.colors.separator
        }
        DetailColumn {
            objectName: "detailColumn"
            Layout.fillWidth: true
            Layout.fillHeight: true
            root: view.root
        }
    }

    Alert {
        objectName: "actionErrorAlert"
        title: view.texts.actionFailed
        message: view.root.home.actionError
        confirmText: view.texts.ok
        visible: view.root.actionErrorVisible
        onConfirmed: view.root.dismissActionError()
        onCancelled: view.root.dismissActionError()
    }
    Alert {
        objectName: "permanentDeleteAlert"
        title: view.texts.deleteTitle
        message: view.texts.deleteMessage
        cancelText: view.texts.cancel
        confirmText: view.texts.deletePermanently
        destructive: true
        visible: view.root.permanentDeleteVisible
        onConfirmed: view.root.confirmPermanentDelete()
        onCancelled: view.root.cancelPermanentDelete()
    }
    Alert {
        objectName: "emptyTrashAlert"
        title: view.texts.emptyTrashTitle
        message: view.texts.emptyTrashMessage
        cancelText: view.texts.cancel
        confirmText: view.texts.emptyTrashConfirm
        destructive: true
        visible: view.root.emptyTrashVisible
        onConfirmed: view.root.confirmEmptyTrash()
        onCancelled: view.root.cancelEmptyTrash()
    }

    AttachmentPreviewSheet {
        root: view.root
    }
    Alert {
        objectName: "attachmentErrorAlert"
        title: view.texts.attachmentOpenFailed
        message: view.root.attachmentError
        confirmText: view.texts.ok
        visible: view.root.attachmentErrorVisible
        onConfirmed: view.root.dismissAttachmentError()
        onCancelled: view.root.dismissAttachmentError()
    }

    // A sheet route's screen presents its own sheet; a route nobody added
    // shows the empty state in a plain one.
    Loader {
        objectName: "sheetScreen"
        anchors.fill: parent
        active: view.root.sheetComponent.toString() !== ""
        source: view.root.sheetComponent
        onLoaded: item.root = view.root
    }

    Sheet {
        id: sheet
        objectName: "routeSheet"
        visible: view.root.sheet !== "" && view.root.sheetComponent.toString() === ""
        width: 520
        height: 360
        onClosed: view.root.closeSheet()
        contentItem: RouteEmptyState {
            name: view.root.sheetName
            message: view.texts.notYetAvailable
            actionText: view.texts.close
            onActionClicked: view.root.closeSheet()
        }
    }
}
