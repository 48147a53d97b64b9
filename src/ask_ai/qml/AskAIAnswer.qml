import QtQuick
import QtQuick.Controls
import Corvane.Ui

// An answer laid out from its blocks (AIResponseText): headings and
// paragraphs as escaped rich text, lists with their markers, code as plain
// text in a scrolling box. A link is only reported when clicked. (Not
// ComponentBehavior: Bound: Qt 6.4 refuses to make a bound component in a
// Loader, and each block loads only the part its kind needs.)
Column {
    id: answer

    property var blocks: []
    property real baseSize: 14.5
    signal linkActivated(string link)

    spacing: 10

    Component {
        id: textBlock
        Item {
            id: part
            // The block of the loader it is made in.
            readonly property var block: parent.modelData
            implicitHeight: rich.implicitHeight + part.block.spacingAbove
            RichDocument {
                id: rich
                y: part.block.spacingAbove
                width: parent.width
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                text: part.block.html
                font.pixelSize: Math.round(part.block.fontSize)
                font.weight: part.block.semibold ? Font.DemiBold : Font.Normal
                color: Theme.colors.primary
                onLinkActivated: (link) => answer.linkActivated(link)
                HoverHandler {
                    cursorShape: rich.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
                }
            }
        }
    }

    Component {
        id: listBlock
        Item {
            id: part
            // The block of the loader it is made in.
            readonly property var block: parent.modelData
            implicitHeight: list.implicitHeight
            Column {
                id: list
                x: part.block.indent
                width: parent.width - x
                spacing: part.block.itemSpacing
                Repeater {
                    model: part.block.itemsHtml
                    delegate: Row {
                        id: item
                        required property string modelData
                        required property int index
                        width: list.width
                        spacing: part.block.markerSpacing
                        PlainText {
                            id: marker
                            text: part.block.markers[item.index]
                            font.pixelSize: Math.round(part.block.fontSize)
                            color: Theme.colors.secondary
                        }
                        RichDocument {
                            width: item.width - marker.width - item.spacing
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.Wrap
                            text: item.modelData
                            font.pixelSize: Math.round(part.block.fontSize)
                            color: Theme.colors.primary
                            onLinkActivated: (link) => answer.linkActivated(link)
                        }
                    }
                }
            }
        }
    }

    Component {
        id: codeBlock
        Rectangle {
            id: part
            // The block of the loader it is made in.
            readonly property var block: parent.modelData
            implicitHeight: codeColumn.implicitHeight + 24
            radius: 8
            color: Theme.colors.inkAt(0.045)
            Column {
                id: codeColumn
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 8
                PlainText {
                    visible: part.block.lang !== ""
                    text: part.block.lang
                    font.pixelSize: Theme.caption
                    color: Theme.colors.secondary
                }
                Flickable {
                    width: parent.width
                    height: code.implicitHeight
                    contentWidth: code.implicitWidth
                    flickableDirection: Flickable.HorizontalFlick
                    clip: true
                    ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AsNeeded }
                    TextEdit {
                        id: code
                        readOnly: true
                        selectByMouse: true
                        textFormat: TextEdit.PlainText
                        text: part.block.code
                        font.family: "monospace"
                        font.pixelSize: 12
                        color: Theme.colors.primary
                    }
                }
            }
        }
    }

    Repeater {
        model: answer.blocks
        // Only the part a block's kind needs is made, from the answer's one
        // component of that kind: a long thread makes its rows anew as they
        // scroll into view.
        delegate: Loader {
            required property var modelData
            readonly property string kind: modelData.kind
            width: answer.width
            sourceComponent: kind === "code" ? codeBlock
                           : (kind === "bulletList" || kind === "numberedList") ? listBlock
                           : (kind === "heading" || kind === "paragraph") ? textBlock : null
        }
    }
}
