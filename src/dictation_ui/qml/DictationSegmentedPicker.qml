import QtQuick
import QtQuick.Layouts
import Corvane.Ui

// A row of segments, one per choice; the chosen one is filled with the accent.
RowLayout {
    id: picker

    property var titles: []
    property int currentIndex: 0
    property string namePrefix
    signal activated(int index)

    spacing: 0
    Accessible.role: Accessible.PageTabList

    Repeater {
        model: picker.titles
        delegate: RowButton {
            id: segment
            required property string modelData
            required property int index
            objectName: picker.namePrefix + index
            cornerRadius: 6
            Accessible.name: modelData
            Accessible.checked: picker.currentIndex === index
            onClicked: picker.activated(index)
            background: Rectangle {
                radius: 6
                color: picker.currentIndex === segment.index ? Theme.colors.accent : Theme.colors.inkAt(0.06)
            }
            contentItem: PlainText {
                leftPadding: 14
                rightPadding: 14
                topPadding: 5
                bottomPadding: 5
                text: segment.modelData
                font.pixelSize: Theme.callout
                color: picker.currentIndex === segment.index ? Theme.colors.onAccent : Theme.colors.primary
            }
        }
    }
}
