import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.Ui

// The sheet that asks the device owner for their login password before a
// locked note opens. Everything shown comes from `prompt`
// (OwnerPasswordPrompt); Escape and Cancel cancel the request.
Sheet {
    id: sheet

    required property var prompt

    objectName: "ownerPasswordSheet"
    visible: prompt.active
    onClosed: if (prompt.active) prompt.cancel()
    initialFocus: passwordField

    function send() {
        if (passwordField.text.length > 0 && !prompt.busy) {
            prompt.submit(passwordField.text)
            passwordField.text = ""
        }
    }

    ColumnLayout {
        width: 340
        spacing: 12

        Symbol {
            Layout.alignment: Qt.AlignHCenter
            name: "lock.fill"
            size: 28
            color: Theme.colors.secondary
        }
        PlainText {
            objectName: "ownerPasswordTitle"
            Layout.fillWidth: true
            text: sheet.prompt.title
            font.pixelSize: Theme.headline
            font.weight: Font.DemiBold
            color: Theme.colors.primary
            horizontalAlignment: Text.AlignHCenter
        }
        PlainText {
            objectName: "ownerPasswordReason"
            Layout.fillWidth: true
            text: sheet.prompt.reason
            font.pixelSize: Theme.callout
            color: Theme.colors.secondary
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 30
            radius: 6
            color: Theme.colors.card
            border.width: 1
            border.color: passwordField.activeFocus ? Theme.colors.accent : Theme.colors.separator
            TextInput {
                id: passwordField
                objectName: "ownerPasswordField"
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                verticalAlignment: TextInput.AlignVCenter
                echoMode: TextInput.Password
                enabled: !sheet.prompt.busy
                font.pixelSize: Theme.body
                color: Theme.colors.primary
                Accessible.name: sheet.prompt.passwordLabel
                onAccepted: sheet.send()
            }
        }
        PlainText {
            objectName: "ownerPasswordError"
            Layout.fillWidth: true
            visible: text.length > 0
            text: sheet.prompt.errorText
            font.pixelSize: Theme.footnote
            color: Theme.colors.destructive
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            Spinner {
                visible: sheet.prompt.busy
            }
            PushButton {
                objectName: "ownerPasswordCancel"
                text: sheet.prompt.cancelTitle
                onClicked: sheet.prompt.cancel()
            }
            PushButton {
                objectName: "ownerPasswordUnlock"
                prominent: true
                enabled: passwordField.text.length > 0 && !sheet.prompt.busy
                text: sheet.prompt.unlockTitle
                onClicked: sheet.send()
            }
        }
    }
}
