import QtQuick
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Study

// The study card of a quiz or flashcards craft in the note screens: icon,
// title, the number of questions or cards, and the start button, which emits
// start() (the caller opens StudyCraftSheet). `compact` in the side panel.
// The texts are the row's (StudyCraftSummary's), not taken from the craft here.
Item {
    id: card

    required property string icon
    required property string title
    required property string subtitle
    required property bool hasSubtitle
    required property string startText
    property bool compact: false
    signal start()

    objectName: "studyCraftCard"
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    RowLayout {
        id: row
        anchors.fill: parent
        spacing: card.compact ? 10 : 14

        StudyGradient {
            implicitWidth: card.compact ? 32 : 44
            implicitHeight: card.compact ? 32 : 44
            radius: card.compact ? 8 : 11
            Symbol {
                anchors.centerIn: parent
                name: card.icon
                size: card.compact ? 12 : 16
                font.weight: Font.DemiBold
                color: "white"
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            PlainText {
                objectName: "studyCardTitle"
                Layout.fillWidth: true
                text: card.title
                elide: Text.ElideRight
                font.pixelSize: card.compact ? Theme.callout : Theme.headline
                font.weight: Font.DemiBold
                color: Theme.colors.primary
            }
            PlainText {
                objectName: "studyCardSubtitle"
                Layout.fillWidth: true
                visible: card.hasSubtitle
                text: card.subtitle
                elide: Text.ElideRight
                font.pixelSize: card.compact ? Theme.caption : Theme.callout
                color: Theme.colors.secondary
            }
        }
        Item { Layout.minimumWidth: 8 }
        PushButton {
            objectName: "studyCardStartButton"
            prominent: true
            text: card.startText
            Accessible.name: text
            onClicked: card.start()
        }
    }
}
