import QtQuick
import Corvane.Ui

// A line of the app's own fixed text with markup (links in a localised
// sentence). Never for data: that is PlainText. Each link is a stop of the
// Tab chain, in reading order: Return or Space opens it as a click does
// (linkActivated), with the focus ring around it meanwhile.
Text {
    id: label

    textFormat: Text.StyledText
    Accessible.role: Accessible.StaticText
    Accessible.name: RichTextLinks.plainText(text)

    Repeater {
        model: RichTextLinks.links(label.text)
        delegate: Item {
            id: link
            required property var modelData
            required property int index
            readonly property rect area: RichTextLinks.bounds(label, modelData.target, label.width, label.height)

            objectName: "link" + index
            x: area.x
            y: area.y
            width: area.width
            height: area.height
            activeFocusOnTab: true
            Accessible.role: Accessible.Link
            Accessible.name: modelData.text
            Accessible.onPressAction: label.linkActivated(link.modelData.target)
            Keys.onReturnPressed: label.linkActivated(link.modelData.target)
            Keys.onEnterPressed: label.linkActivated(link.modelData.target)
            Keys.onSpacePressed: label.linkActivated(link.modelData.target)

            FocusRing {
                shown: link.activeFocus
                cornerRadius: 3
            }
        }
    }
}
