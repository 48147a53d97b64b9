import QtQuick
import QtQuick.Layouts
import Corvane.Ui
import Corvane.AskAI

// The Ask AI screen: on the full page the window chrome on top and the
// history sidebar beside the conversation pane; in a note's panel the pane
// alone with its own header. Every rule lives in `screen`.
Rectangle {
    id: view
    objectName: "mac.askAI"

    required property AskAIScreenModel screen
    // The note panel's close action.
    signal closeRequested()

    color: Theme.colors.card
    Accessible.name: screen.windowTitle

    Component.onCompleted: screen.appear()

    Shortcut {
        sequence: "Shift+Ctrl+N"
        enabled: view.screen.newChatEnabled
        onActivated: view.screen.newChat()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AskAIWindowChrome {
            objectName: "askAIChrome"
            Layout.fillWidth: true
            visible: !view.screen.compact
            screen: view.screen
        }
        Rectangle {
            visible: !view.screen.compact
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.colors.separator
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            AskAISidebar {
                objectName: "askAISidebar"
                visible: !view.screen.compact
                Layout.fillHeight: true
                Layout.preferredWidth: 260
                screen: view.screen
            }
            Rectangle {
                visible: !view.screen.compact
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                color: Theme.colors.separator
            }
            AskAIPane {
                objectName: "askAIPane"
                Layout.fillWidth: true
                Layout.fillHeight: true
                screen: view.screen
                onCloseRequested: view.closeRequested()
            }
        }
    }

    Alert {
        objectName: "deleteConversationAlert"
        title: view.screen.texts.deleteTitle
        message: view.screen.texts.deleteMessage
        cancelText: view.screen.texts.cancel
        confirmText: view.screen.texts.deleteConfirm
        destructive: true
        visible: view.screen.deleteConfirmationVisible
        onConfirmed: view.screen.confirmDelete()
        onCancelled: view.screen.cancelDelete()
    }
}
