import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Note

// The summary card: a title row with a copy button over the note's summary,
// rendered from its Markdown as an escaped document; links open on a click.
Item {
    id: tab
    objectName: "noteSummaryTab"

    property var note: null
    property var home: null
    property var player: null
    property var detail: null
    property var tools: null
    // The screen's copy feedback: the item that shows the copied look.
    property string copiedItemID: ""

    // The summary was copied; the frame shows the copied look for `itemId`.
    signal itemCopied(string itemId)

    readonly property bool copied: copiedItemID === "summary"
    readonly property var t: document.texts
    implicitHeight: card.implicitHeight

    SummaryDocument {
        id: document
        markdown: tab.tools ? tab.tools.summary : ""
        linkColor: Theme.colors.accent
    }

    Rectangle {
        id: card
        anchors.left: parent.left
        anchors.right: parent.right
        implicitHeight: column.implicitHeight + 56
        radius: 16
        color: Theme.colors.card
        border.width: 1
        border.color: Theme.colors.inkAt(0.09)

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 28
            spacing: 17
            RowLayout {
                Layout.fillWidth: true
                Symbol { name: "sparkles"; size: Theme.caption; color: Theme.colors.secondary }
                PlainText {
                    text: tab.t.title
                    font.pixelSize: Theme.caption
                    font.weight: Font.DemiBold
                    font.letterSpacing: 1
                    color: Theme.colors.secondary
                }
                Item { Layout.fillWidth: true }
                IconButton {
                    objectName: "copySummaryButton"
                    symbol: tab.copied ? "checkmark" : "doc.on.doc"
                    foreground: tab.copied ? Theme.colors.success : Theme.colors.accent
                    Accessible.name: tab.copied ? tab.t.copied : tab.t.copy
                    ToolTip.visible: hovered
                    ToolTip.text: tab.t.copy
                    onClicked: {
                        tab.tools.copyToClipboard(tab.tools.summary)
                        tab.itemCopied("summary")
                    }
                }
            }
            RichDocument {
                objectName: "summaryText"
                Layout.fillWidth: true
                readOnly: true
                // Screen readers read the summary as read-only text.
                Accessible.role: Accessible.EditableText
                Accessible.readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                text: document.html
                font.pixelSize: 18
                color: Theme.colors.primary
                selectionColor: Theme.colors.accentAt(0.35)
                onLinkActivated: link => document.openLink(link)
                HoverHandler {
                    cursorShape: parent.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.IBeamCursor
                }
            }
        }
    }
}
