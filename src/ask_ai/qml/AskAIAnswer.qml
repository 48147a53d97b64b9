import QtQuick
import QtQuick.Controls
import Corvane.Ui

// An answer laid out from its parts (AIResponseText): its headings,
// paragraphs and lists as one escaped rich-text document for each run of
// them, code as plain text in a scrolling box. A link is only reported when
// clicked. (Not ComponentBehavior: Bound: Qt 6.4 refuses to make a bound
// component in a Loader, and each part loads only what its kind needs.)
Column {
    id: answer

    property var parts: []
    signal linkActivated(string link)

    spacing: 10

    Repeater {
        model: answer.parts
        // Only the part a kind needs is made: a long thread makes its rows
        // anew as they scroll into view.
        delegate: Loader {
            id: part
            required property var modelData
            width: answer.width
            sourceComponent: modelData.kind === "code" ? codeBlock : textBlock

            Component {
                id: textBlock
                // The document is laid out once, at its width: given its text
                // only once made (a text given while it is made is laid out
                // unwrapped first), and its implicit width never asked for
                // (which lays it out unwrapped on every change).
                Item {
                    implicitHeight: rich.implicitHeight
                    property bool made: false
                    Component.onCompleted: made = true
                    RichDocument {
                        id: rich
                        width: parent.width
                        topPadding: part.modelData.topPadding
                        text: parent.made ? part.modelData.html : ""
                        font.pixelSize: part.modelData.fontSize
                        color: Theme.colors.primary
                        onLinkActivated: (link) => answer.linkActivated(link)
                        HoverHandler {
                            cursorShape: rich.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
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
                            visible: part.modelData.lang !== ""
                            text: part.modelData.lang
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
                                text: part.modelData.code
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
