import QtQuick
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Study

// The study card of a quiz or flashcards craft in the note screens: icon,
// title, the number of questions or cards, and the start button, which emits
// start() (the caller opens StudyCraftSheet). `compact` in the side panel.
Item {
    id: card

    property QtObject craft
    property bool compact: false
    readonly property StudyCraftSummary summary: StudyCraftSummary { craft: card.craft }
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
                name: card.summary.icon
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
                text: card.summary.title
                elide: Text.ElideRight
                font.pixelSize: card.compact ? Theme.callout : Theme.headline
                font.weight: Font.DemiBold
                color: Theme.colors.primary
            }
            PlainText {
                objectName: "studyCardSubtitle"
                Layout.fillWidth: true
                visible: card.summary.hasSubtitle
                text: card.summary.subtitle
                elide: Text.ElideRight
                font.pixelSize: card.compact ? Theme.caption : Theme.callout
                color: Theme.colors.secondary
            }
        }
        Item { Layout.minimumWidth: 8 }
        PushButton {
            objectName: "studyCardStartButton"
            prominent: true
            text: card.summary.startText
            Accessible.name: text
            onClicked: card.start()
        }
    }
}
