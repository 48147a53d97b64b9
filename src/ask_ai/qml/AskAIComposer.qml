import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import QtQuick.Layouts
import Corvane.Ui
import Corvane.AskAI

// The composer card: the question field (Return sends, Shift+Return starts a
// new line), the note-context chip with its picker, and the send button.
Rectangle {
    id: card

    required property AskAIScreenModel screen
    // The composer that takes the focus when the screen asks for it.
    property bool active: true
    readonly property var texts: screen.texts
    readonly property real lineHeight: fieldMetrics.height

    implicitHeight: column.implicitHeight + column.anchors.topMargin + column.anchors.bottomMargin
    radius: screen.compact ? 16 : 18
    color: Theme.colors.card
    border.width: 1
    border.color: field.activeFocus ? Theme.colors.accentAt(0.45) : Theme.colors.inkAt(0.12)

    SoftShadow {
        z: -1
        anchors.fill: parent
        radius: parent.radius
        blur: 11
        offsetY: 5
        color: Theme.colors.blackAt(Theme.dark ? 0 : 0.06)
    }

    Connections {
        target: card.screen
        function onFocusComposerRequested() {
            Qt.callLater(card.takeFocus)
        }
    }

    function takeFocus() {
        if (card.active) {
            field.forceActiveFocus()
        }
    }

    FontMetrics {
        id: fieldMetrics
        font: field.font
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: card.screen.compact ? 14 : 18
        anchors.rightMargin: card.screen.compact ? 10 : 12
        anchors.topMargin: card.screen.compact ? 12 : 15
        anchors.bottomMargin: card.screen.compact ? 9 : 11
        spacing: card.screen.compact ? 10 : 14

        ScrollView {
            id: scroller
            Layout.fillWidth: true
            contentWidth: availableWidth
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            Layout.preferredHeight: Math.min(Math.max(field.implicitHeight, card.lineHeight),
                                             card.lineHeight * 7 + field.topPadding + field.bottomPadding)
            TextArea {
                id: field
                objectName: "mac.askAI.composer"
                placeholderText: card.screen.placeholder
                text: card.screen.chat.input
                wrapMode: TextEdit.Wrap
                font.pixelSize: card.screen.compact ? 14 : 15
                color: Theme.colors.primary
                placeholderTextColor: Theme.colors.tertiary
                selectByMouse: true
                padding: 0
                background: null
                Accessible.name: card.screen.placeholder
                onTextChanged: {
                    if (text !== card.screen.chat.input) {
                        card.screen.chat.input = text
                    }
                }
                Keys.onPressed: (event) => {
                    if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter) {
                        return
                    }
                    if (event.modifiers & Qt.ShiftModifier) {
                        return
                    }
                    event.accepted = true
                    card.screen.submit()
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: false
            spacing: 8

            T.AbstractButton {
                id: contextChip
                objectName: "contextChip"
                Layout.maximumWidth: 260
                enabled: card.screen.contextInteractive ? card.screen.contextEnabled : true
                hoverEnabled: true
                implicitWidth: chipRow.implicitWidth + (card.screen.contextInteractive ? 20 : 4)
                implicitHeight: 28
                Accessible.name: card.screen.contextTitle
                Accessible.onPressAction: if (contextChip.enabled) contextChip.clicked()
                ToolTip.visible: hovered && card.screen.contextInteractive
                ToolTip.text: card.texts.chooseContext
                onClicked: card.screen.toggleContextPicker()
                readonly property bool open: card.screen.contextInteractive && card.screen.showContextPicker
                readonly property color ink: open ? Theme.colors.accent
                                                  : (card.screen.contextInteractive ? Theme.colors.primary
                                                                                    : Theme.colors.secondary)
                opacity: enabled ? 1 : 0.5
                LinkPointer { enabled: card.screen.contextInteractive }

                background: Rectangle {
                    radius: height / 2
                    color: !card.screen.contextInteractive ? "transparent"
                           : (contextChip.open ? Theme.colors.accentAt(0.12) : Theme.colors.inkAt(0.05))
                }
                contentItem: Item {
                    implicitWidth: chipRow.implicitWidth
                    implicitHeight: 28
                    Row {
                        id: chipRow
                        x: card.screen.contextInteractive ? 10 : 2
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, contextChip.width - x * 2)
                        spacing: 6
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: card.screen.contextSymbol
                            size: 11
                            color: contextChip.ink
                        }
                        PlainText {
                            objectName: "contextTitle"
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, 200)
                            text: card.screen.contextTitle
                            elide: Text.ElideRight
                            font.pixelSize: 12
                            color: contextChip.ink
                        }
                        Symbol {
                            visible: card.screen.contextInteractive
                            anchors.verticalCenter: parent.verticalCenter
                            name: "chevron.down"
                            size: 9
                            color: contextChip.ink
                        }
                    }
                }

                T.Popup {
                    id: popup
                    objectName: "contextPopup"
                    y: -height - 6
                    padding: 8
                    implicitWidth: 330 + leftPadding + rightPadding
                    implicitHeight: implicitContentHeight + topPadding + bottomPadding
                    focus: true
                    onOpened: picker.focusSearch()
                    visible: card.active && card.screen.showContextPicker
                    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent
                    onClosed: card.screen.showContextPicker = false
                    contentItem: AskAIContextPicker {
                        id: picker
                        screen: card.screen
                    }
                    background: Rectangle {
                        radius: 10
                        color: Theme.colors.card
                        border.width: 1
                        border.color: Theme.colors.glassBorder
                        SoftShadow {
                            z: -1
                            anchors.fill: parent
                            radius: parent.radius
                            blur: 12
                            offsetY: 5
                            color: Theme.colors.glassShadowWide
                        }
                    }
                }
            }

            Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }

            T.AbstractButton {
                id: send
                objectName: "sendButton"
                enabled: card.screen.sendEnabled
                implicitWidth: 30
                implicitHeight: 30
                Accessible.name: card.texts.send
                Accessible.onPressAction: if (send.enabled) send.clicked()
                ToolTip.visible: hovered
                ToolTip.text: card.texts.send
                hoverEnabled: true
                onClicked: card.screen.submit()
                background: Rectangle {
                    radius: 15
                    color: send.enabled ? Theme.colors.accent : Theme.colors.inkAt(0.08)
                }
                contentItem: Symbol {
                    name: "arrow.up"
                    size: 13
                    font.weight: Font.Bold
                    color: send.enabled ? "white" : Theme.colors.inkAt(0.4)
                }
            }
            Shortcut {
                sequence: "Ctrl+Return"
                enabled: card.active
                onActivated: card.screen.submit()
            }
        }
    }
}
