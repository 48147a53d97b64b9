import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.AskAI

// The conversation pane: the compact panel's header, the offline notice, and
// the welcome state or the thread with the composer under it.
Rectangle {
    id: pane

    required property AskAIScreenModel screen
    readonly property var texts: screen.texts
    signal closeRequested()

    color: Theme.colors.card

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "compactHeader"
            visible: pane.screen.compact
            Layout.fillWidth: true
            Layout.fillHeight: false
            Layout.preferredHeight: 52
            Layout.leftMargin: 16
            Layout.rightMargin: 10
            spacing: 8
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1
                PlainText {
                    objectName: "compactTitle"
                    Layout.fillWidth: true
                    text: pane.screen.headerTitle
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: Theme.headline
                    font.weight: Font.DemiBold
                    color: Theme.colors.primary
                }
                PlainText {
                    text: pane.texts.aboutThisNote
                    font.pixelSize: Theme.caption
                    color: Theme.colors.secondary
                }
            }
            IconButton {
                objectName: "compactFavoriteButton"
                visible: pane.screen.showsFavorite
                symbol: pane.screen.favoriteSymbol
                Accessible.name: pane.texts.favoriteConversation
                ToolTip.visible: hovered
                ToolTip.text: pane.texts.favoriteConversation
                onClicked: pane.screen.toggleFavorite(null)
            }
            IconButton {
                objectName: "compactNewChatButton"
                symbol: "square.and.pencil"
                enabled: pane.screen.newChatEnabled
                Accessible.name: pane.texts.newChatHelp
                ToolTip.visible: hovered
                ToolTip.text: pane.texts.newChatHelp
                onClicked: pane.screen.newChat()
            }
            IconButton {
                objectName: "compactCloseButton"
                symbol: "xmark"
                Accessible.name: pane.texts.close
                ToolTip.visible: hovered
                ToolTip.text: pane.texts.close
                onClicked: pane.closeRequested()
            }
        }
        Rectangle {
            visible: pane.screen.compact
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.colors.separator
        }

        OfflineNotice {
            objectName: "askAIOfflineNotice"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: pane.screen.online ? 0 : 10
            offline: !pane.screen.online
            text: pane.texts.offline
        }

        AskAIWelcome {
            objectName: "welcomeState"
            visible: pane.screen.paneState === "welcome"
            Layout.fillWidth: true
            Layout.fillHeight: true
            screen: pane.screen
        }

        AskAIThread {
            objectName: "threadState"
            visible: pane.screen.paneState === "thread"
            Layout.fillWidth: true
            Layout.fillHeight: true
            screen: pane.screen
        }
        ColumnLayout {
            objectName: "composerArea"
            visible: pane.screen.paneState === "thread"
            Layout.fillWidth: true
            Layout.fillHeight: false
            Layout.leftMargin: pane.screen.compact ? 12 : 32
            Layout.rightMargin: pane.screen.compact ? 12 : 32
            Layout.topMargin: 8
            Layout.bottomMargin: pane.screen.compact ? 12 : 14
            spacing: 8
            AskAINotices {
                Layout.alignment: Qt.AlignHCenter
                Layout.fillWidth: true
                Layout.maximumWidth: 680
                screen: pane.screen
            }
            AskAIComposer {
                objectName: "threadComposer"
                Layout.alignment: Qt.AlignHCenter
                Layout.fillWidth: true
                Layout.maximumWidth: 680
                screen: pane.screen
                active: pane.screen.paneState === "thread"
            }
            PlainText {
                visible: !pane.screen.compact
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: pane.texts.disclaimer
                wrapMode: Text.Wrap
                font.pixelSize: Theme.caption
                color: Theme.colors.tertiary
            }
        }
    }
}
