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

    Repeater {
        model: answer.blocks
        // Only the part a block's kind needs is made: a long thread makes
        // its rows anew as they scroll into view.
        delegate: Loader {
            id: block
            required property var modelData
            readonly property string kind: modelData.kind
            width: answer.width
            sourceComponent: kind === "code" ? codeBlock
                           : (kind === "bulletList" || kind === "numberedList") ? listBlock
                           : (kind === "heading" || kind === "paragraph") ? textBlock : null

            Component {
                id: textBlock
                Item {
                    implicitHeight: rich.implicitHeight + block.modelData.spacingAbove
                    RichDocument {
                        id: rich
                        y: block.modelData.spacingAbove
                        width: parent.width
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        text: block.modelData.html
                        font.pixelSize: Math.round(block.modelData.fontSize)
                        font.weight: block.modelData.semibold ? Font.DemiBold : Font.Normal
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
                    implicitHeight: list.implicitHeight
                    Column {
                        id: list
                        x: block.modelData.indent
                        width: parent.width - x
                        spacing: block.modelData.itemSpacing
                        Repeater {
                            model: block.modelData.itemsHtml
                            delegate: Row {
                                id: item
                                required property string modelData
                                required property int index
                                width: list.width
                                spacing: block.modelData.markerSpacing
                                PlainText {
                                    id: marker
                                    text: block.modelData.markers[item.index]
                                    font.pixelSize: Math.round(block.modelData.fontSize)
                                    color: Theme.colors.secondary
                                }
                                RichDocument {
                                    width: item.width - marker.width - item.spacing
                                    readOnly: true
                                    selectByMouse: true
                                    wrapMode: TextEdit.Wrap
                                    text: item.modelData
                                    font.pixelSize: Math.round(block.modelData.fontSize)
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
                            visible: block.modelData.lang !== ""
                            text: block.modelData.lang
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
                                text: block.modelData.code
                                font.family: "monospace"
                                font.pixelSize: 12
                                color: Theme.colors.primary
                            }
                        }
                    }
                }
            }
        }
    }
}
