import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Note

// One text craft in a sheet: its type as the title, its text verbatim and
// selectable, with copy, regenerate, delete and close. Open while `craft` is
// set; `dismissed` asks the host to clear it.
Sheet {
    id: sheet

    property var craft: null
    property var note
    property var home
    property var player
    property var detail
    property var tools

    readonly property CraftSheetModel model: sheetModel
    readonly property var t: sheetModel.texts

    signal dismissed()

    objectName: "craftDetailSheet"
    visible: craft !== null && craft !== undefined
    padding: 0
    width: Math.max(620, Math.min(parent ? parent.width - 80 : 760, 760))
    height: Math.max(480, Math.min(parent ? parent.height - 80 : 600, 640))
    onClosed: dismissed()

    CraftSheetModel {
        id: sheetModel
        craft: sheet.craft
        tools: sheet.tools
        home: sheet.home
        onCloseRequested: sheet.close()
    }

    contentItem: ColumnLayout {
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 20
            spacing: 8
            PlainText {
                objectName: "craftSheetTitle"
                Layout.fillWidth: true
                text: sheetModel.title
                elide: Text.ElideRight
                font.pixelSize: Theme.title2
                font.weight: Font.DemiBold
                color: Theme.colors.primary
            }
            PushButton {
                objectName: "craftSheetCopy"
                text: sheet.t.copy
                Accessible.name: text
                onClicked: sheetModel.copy()
            }
            PushButton {
                objectName: "craftSheetRegenerate"
                text: sheet.t.regenerate
                Accessible.name: text
                onClicked: sheetModel.regenerate()
            }
            PushButton {
                objectName: "craftSheetDelete"
                text: sheet.t.delete
                destructive: true
                Accessible.name: text
                onClicked: sheetModel.remove()
            }
            Rectangle { Layout.preferredWidth: 1; Layout.preferredHeight: 18; color: Theme.colors.separator }
            IconButton {
                objectName: "craftSheetClose"
                size: 28
                symbol: "xmark"
                Accessible.name: sheet.t.close
                ToolTip.visible: hovered
                ToolTip.text: sheet.t.close
                onClicked: sheet.close()
            }
        }
        RowLayout {
            objectName: "craftSheetRefusal"
            visible: sheetModel.refusalMessage.length > 0
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.bottomMargin: 12
            Symbol { name: "exclamationmark.triangle"; size: Theme.callout; color: Theme.colors.warning }
            PlainText {
                objectName: "craftSheetRefusalText"
                Layout.fillWidth: true
                text: sheetModel.refusalMessage
                wrapMode: Text.Wrap
                font.pixelSize: Theme.callout
                color: Theme.colors.primary
            }
        }
        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.colors.separator }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn
            TextArea {
                objectName: "craftSheetBody"
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                text: sheetModel.body
                font.pixelSize: Theme.body
                color: Theme.colors.primary
                selectionColor: Theme.colors.accentAt(0.35)
                selectedTextColor: Theme.colors.primary
                padding: 28
                background: null
            }
        }
    }
}
