import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.AskAI

// Above the composer: the error line with its dismiss button, and the note
// that a chosen note still has to sync.
ColumnLayout {
    id: notices

    required property AskAIScreenModel screen

    spacing: 6
    Layout.fillHeight: false
    Layout.leftMargin: 4
    Layout.rightMargin: 4
    Layout.bottomMargin: 2

    RowLayout {
        objectName: "errorRow"
        visible: notices.screen.errorText !== ""
        Layout.fillWidth: true
        spacing: 6
        Symbol {
            Layout.alignment: Qt.AlignTop
            name: "exclamationmark.circle"
            size: Theme.caption
            color: Theme.colors.destructive
        }
        TextEdit {
            objectName: "errorText"
            Layout.fillWidth: true
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            text: notices.screen.errorText
            font.pixelSize: Theme.caption
            color: Theme.colors.destructive
        }
        IconButton {
            objectName: "dismissErrorButton"
            Layout.alignment: Qt.AlignTop
            symbol: "xmark"
            textSize: Theme.caption
            foreground: Theme.colors.destructive
            Accessible.name: notices.screen.texts.dismissError
            ToolTip.visible: hovered
            ToolTip.text: notices.screen.texts.dismissError
            onClicked: notices.screen.dismissError()
        }
    }
    PlainText {
        objectName: "syncingNotice"
        visible: notices.screen.showsSyncingNotice
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: notices.screen.texts.syncing
        font.pixelSize: Theme.caption
        color: Theme.colors.secondary
    }
}
