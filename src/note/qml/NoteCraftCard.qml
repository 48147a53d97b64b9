import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Study

// One craft in the crafts panel: a study craft (quiz or flashcards) as the
// compact study card, whose start opens it to study, and delete; any other
// craft as its type, open, copy and delete, and the first lines of its text.
Rectangle {
    id: card

    required property int index
    required property string craftType
    required property string craftText
    required property bool isStudy
    required property string studyIcon
    required property string studyTitle
    required property string studySubtitle
    required property bool hasStudySubtitle
    required property string studyStartText
    property var texts: ({})

    // The craft itself is taken from the panel's model by row.
    signal openRequested()
    signal copyRequested()
    signal deleteRequested()

    objectName: "craftRow-" + craftType
    radius: 10
    color: Theme.colors.inkAt(0.05)
    implicitHeight: column.implicitHeight + 26

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 13
        spacing: 7

        RowLayout {
            Layout.fillWidth: true
            StudyCraftCard {
                objectName: "craftStudy-" + card.craftType
                visible: card.isStudy
                Layout.fillWidth: true
                compact: true
                icon: card.studyIcon
                title: card.studyTitle
                subtitle: card.studySubtitle
                hasSubtitle: card.hasStudySubtitle
                startText: card.studyStartText
                onStart: card.openRequested()
            }
            PlainText {
                visible: !card.isStudy
                Layout.fillWidth: true
                text: card.craftType
                font.pixelSize: Theme.body
                font.weight: Font.DemiBold
                color: Theme.colors.primary
                elide: Text.ElideRight
            }
            IconButton {
                objectName: "craftOpen-" + card.craftType
                visible: !card.isStudy
                size: 28
                symbol: "arrow.up.left.and.arrow.down.right"
                Accessible.name: card.texts.open
                ToolTip.visible: hovered
                ToolTip.text: card.texts.open
                onClicked: card.openRequested()
            }
            IconButton {
                objectName: "craftCopy-" + card.craftType
                visible: !card.isStudy
                size: 28
                symbol: "doc.on.doc"
                Accessible.name: card.texts.copy
                ToolTip.visible: hovered
                ToolTip.text: card.texts.copy
                onClicked: card.copyRequested()
            }
            IconButton {
                objectName: "craftDelete-" + card.craftType
                size: 28
                symbol: "trash"
                foreground: Theme.colors.destructive
                Accessible.name: card.texts.delete
                ToolTip.visible: hovered
                ToolTip.text: card.texts.delete
                onClicked: card.deleteRequested()
            }
        }
        PlainText {
            visible: !card.isStudy
            Layout.fillWidth: true
            text: card.craftText
            wrapMode: Text.Wrap
            maximumLineCount: 5
            elide: Text.ElideRight
            font.pixelSize: Theme.callout
            color: Theme.colors.secondary
        }
    }
}
