pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Note
import Corvane.Study

// The crafts section: newest first, a study card for a quiz or a flashcard
// set, a plain card (type, open, copy, text) for the others, or an empty
// state; the header button opens the crafts pane where crafts are made.
Item {
    id: tab
    objectName: "noteCraftsTab"

    property var note: null
    property var home: null
    property var player: null
    property var detail: null
    property var tools: null

    signal craftOpened(var craft)
    signal studyCraftRequested(var craft)
    // The header button: the frame shows the crafts pane.
    signal inspectorRequested()

    readonly property var t: crafts.texts

    NoteCraftsModel {
        id: crafts
        tools: tab.tools
        onCraftOpened: craft => tab.craftOpened(craft)
        onStudyCraftRequested: craft => tab.studyCraftRequested(craft)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 16
        RowLayout {
            Layout.fillWidth: true
            PlainText {
                text: tab.t.title
                font.pixelSize: Theme.caption
                font.weight: Font.DemiBold
                font.letterSpacing: 1
                color: Theme.colors.secondary
            }
            Item { Layout.fillWidth: true }
            PushButton {
                objectName: "openCraftsPaneButton"
                text: tab.t.openInspector
                Accessible.name: tab.t.openInspector
                onClicked: tab.inspectorRequested()
            }
        }
        ColumnLayout {
            objectName: "craftsEmptyState"
            visible: crafts.isEmpty
            Layout.fillWidth: true
            // A nested layout is only as wide as its widest line: centred in the tab.
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 60
            spacing: 8
            Symbol { Layout.alignment: Qt.AlignHCenter; name: "wand.and.stars"; size: 34; color: Theme.colors.tertiary }
            PlainText {
                Layout.alignment: Qt.AlignHCenter
                text: tab.t.emptyTitle
                font.pixelSize: Theme.title3
                font.weight: Font.DemiBold
                color: Theme.colors.primary
            }
            PlainText {
                Layout.alignment: Qt.AlignHCenter
                text: tab.t.emptySubtitle
                font.pixelSize: Theme.body
                color: Theme.colors.secondary
            }
        }
        ListView {
            objectName: "craftsList"
            visible: !crafts.isEmpty
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 16
            model: crafts
            // The current row's unseen highlight would glide after it whenever
            // rows move, drawing a frame at every step.
            highlightFollowsCurrentItem: false
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            delegate: Rectangle {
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

                objectName: "craftCard_" + craftType
                width: ListView.view.width
                implicitHeight: content.implicitHeight + 40
                radius: 12
                color: Theme.colors.card
                border.width: 1
                border.color: Theme.colors.inkAt(0.08)

                ColumnLayout {
                    id: content
                    anchors.fill: parent
                    anchors.margins: 20
                    spacing: 10
                    // A quiz or a flashcard set: its study card, whose start opens the study sheet.
                    StudyCraftCard {
                        objectName: "studyCraftCard_" + card.index
                        visible: card.isStudy
                        Layout.fillWidth: true
                        icon: card.studyIcon
                        title: card.studyTitle
                        subtitle: card.studySubtitle
                        hasSubtitle: card.hasStudySubtitle
                        startText: card.studyStartText
                        onStart: crafts.open(card.index)
                    }
                    RowLayout {
                        visible: !card.isStudy
                        Layout.fillWidth: true
                        PlainText {
                            Layout.fillWidth: true
                            text: card.craftType
                            font.pixelSize: Theme.headline
                            font.weight: Font.DemiBold
                            color: Theme.colors.primary
                            elide: Text.ElideRight
                        }
                        IconButton {
                            objectName: "openCraftButton_" + card.index
                            symbol: "arrow.up.left.and.arrow.down.right"
                            foreground: Theme.colors.accent
                            Accessible.name: tab.t.open
                            ToolTip.visible: hovered
                            ToolTip.text: tab.t.open
                            onClicked: crafts.open(card.index)
                        }
                        IconButton {
                            objectName: "copyCraftButton_" + card.index
                            symbol: "doc.on.doc"
                            foreground: Theme.colors.accent
                            Accessible.name: tab.t.copy
                            ToolTip.visible: hovered
                            ToolTip.text: tab.t.copy
                            onClicked: crafts.copy(card.index)
                        }
                    }
                    TextEdit {
                        Layout.fillWidth: true
                        visible: !card.isStudy
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        text: card.craftText
                        font.pixelSize: Theme.body
                        color: Theme.colors.primary
                        selectionColor: Theme.colors.accentAt(0.35)
                    }
                }
            }
        }
    }
}
