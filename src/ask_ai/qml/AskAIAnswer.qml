import QtQuick
import QtQuick.Controls
import Corvane.Ui

// An answer laid out from its parts (AIResponseText): its headings,
// paragraphs and lists as one escaped rich-text document for each run of
// them, code as plain text in a scrolling box. A link is only reported when
// clicked. (Not ComponentBehavior: Bound: Qt 6.4 refuses to make a bound
// component in a Loader, and each part loads only what its kind needs.)
Item {
    id: answer

    property var parts: []
    signal linkActivated(string link)

    // An answer that starts with text (nearly all of them) shows that
    // document directly: most are nothing else.
    readonly property var lead: parts.length > 0 && parts[0].kind === "text" ? parts[0] : null

    // Its height follows its parts at once (a column would take it only at
    // the next layout pass, after the list has placed the row).
    implicitHeight: rest.active ? rest.y + rest.height : leadDocument.height

    AnswerDocument {
        id: leadDocument
        visible: answer.lead !== null
        part: answer.lead
        onLinkActivated: (link) => answer.linkActivated(link)
    }

    // The parts after a code block, or all of them when a code block comes
    // first: made only for such an answer.
    Loader {
        id: rest
        y: answer.lead !== null ? leadDocument.height + 10 : 0
        width: answer.width
        active: answer.parts.length > (answer.lead !== null ? 1 : 0)
        visible: active
        sourceComponent: Column {
            spacing: 10
            Repeater {
                model: answer.lead !== null ? answer.parts.slice(1) : answer.parts
                // Only the part a kind needs is made: a long thread makes its rows
                // anew as they scroll into view.
                delegate: Loader {
                    id: block
                    required property var modelData
                    width: answer.width
                    sourceComponent: modelData.kind === "code" ? codeBlock : textBlock

                    Component {
                        id: textBlock
                        // In an item: the loader would ask for the document's implicit width.
                        Item {
                            implicitHeight: document.implicitHeight
                            AnswerDocument {
                                id: document
                                part: block.modelData
                                onLinkActivated: (link) => answer.linkActivated(link)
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
    }

    // One document of the answer. It is laid out once, at its width: given
    // its text only once made (a text given while it is made is laid out
    // unwrapped first), and its implicit width never asked for (which lays
    // it out unwrapped on every change).
    component AnswerDocument: RichDocument {
        id: rich
        property var part: null
        property bool made: false
        Component.onCompleted: made = true
        width: parent.width
        topPadding: part ? part.topPadding : 0
        text: made && part ? part.html : ""
        font.pixelSize: part ? part.fontSize : 14
        color: Theme.colors.primary
        HoverHandler {
            cursorShape: rich.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
        }
    }
}
