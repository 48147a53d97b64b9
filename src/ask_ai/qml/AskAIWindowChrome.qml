import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.AskAI

// The full page's title bar: the conversation's title and subtitle, the
// favourite and New chat buttons and the field that searches the history.
Rectangle {
    id: chrome

    required property AskAIScreenModel screen
    readonly property var texts: screen.texts

    color: Theme.colors.card
    implicitHeight: 52

    Connections {
        target: chrome.screen
        function onSearchFocusRequested() {
            search.forceActiveFocus()
            search.selectAll()
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 16
        spacing: 10

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            PlainText {
                objectName: "askAIWindowTitle"
                Layout.fillWidth: true
                text: chrome.screen.windowTitle
                elide: Text.ElideRight
                font.pixelSize: Theme.title3
                font.weight: Font.Bold
                color: Theme.colors.primary
            }
            PlainText {
                objectName: "askAIWindowSubtitle"
                Layout.fillWidth: true
                text: chrome.screen.windowSubtitle
                elide: Text.ElideRight
                font.pixelSize: Theme.subheadline
                color: Theme.colors.secondary
            }
        }
        IconButton {
            objectName: "favoriteButton"
            visible: chrome.screen.showsFavorite
            symbol: chrome.screen.favoriteSymbol
            Accessible.name: chrome.texts.favoriteConversation
            ToolTip.visible: hovered
            ToolTip.text: chrome.texts.favoriteConversation
            onClicked: chrome.screen.toggleFavorite(null)
        }
        IconButton {
            objectName: "newChatButton"
            symbol: "square.and.pencil"
            text: chrome.texts.newChat
            enabled: chrome.screen.newChatEnabled
            ToolTip.visible: hovered
            ToolTip.text: chrome.texts.newChatHelp
            onClicked: chrome.screen.newChat()
        }
        TextField {
            id: search
            objectName: "askAISearchField"
            Layout.preferredWidth: 200
            placeholderText: chrome.texts.searchChats
            text: chrome.screen.chat.search
            font.pixelSize: Theme.body
            color: Theme.colors.primary
            placeholderTextColor: Theme.colors.tertiary
            selectByMouse: true
            leftPadding: 28
            Accessible.name: chrome.texts.searchChats
            onTextEdited: chrome.screen.chat.search = text
            Keys.onEscapePressed: {
                chrome.screen.chat.search = ""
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
    }
}
