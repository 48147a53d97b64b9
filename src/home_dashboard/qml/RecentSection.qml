pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Corvane.Ui
import Corvane.HomeDashboard

// "Recent": the header with the link to all notes, and one card with the
// first notes of the library under the titles of their days.
ColumnLayout {
    id: section

    required property HomeDashboardViewModel model

    spacing: 10

    SectionHeader {
        Layout.fillWidth: true
        title: section.model.texts.recent
        linkText: section.model.texts.allNotes
        linkName: "allNotesLink"
        onLinkClicked: section.model.showAllNotes()
    }
    HomeCard {
        Layout.fillWidth: true
        implicitHeight: recentList.contentHeight + 6
        ListView {
            id: recentList
            objectName: "recentList"
            anchors.fill: parent
            anchors.bottomMargin: 6
            interactive: false
            model: section.model.recentRows
            delegate: Item {
                id: entry
                required property int index
                required property string kind
                required property bool first
                required property string title
                required property string preview
                required property string dateText
                required property string durationText
                required property string symbol
                required property string playHelp
                required property string playName
                required property bool playable
                required property bool playing
                required property bool pinned
                required property bool selected
                required property bool regenerating
                required property bool divider
                required property string uploadState
                required property real uploadFraction
                required property string uploadText
                required property string uploadSymbol
                required property var note
                width: recentList.width
                height: kind === "header" ? dayTitle.implicitHeight + (first ? 12 : 16) + 4 : row.implicitHeight

                PlainText {
                    id: dayTitle
                    objectName: "dayTitle-" + entry.index
                    visible: entry.kind === "header"
                    x: 16
                    y: entry.first ? 12 : 16
                    text: entry.title
                    font.pixelSize: Theme.caption - 1
                    font.weight: Font.DemiBold
                    font.letterSpacing: 0.8
                    color: Theme.colors.secondary
                }
                RecentNoteRow {
                    id: row
                    objectName: "recentRow-" + entry.index
                    visible: entry.kind === "note"
                    width: parent.width
                    title: entry.title
                    preview: entry.preview
                    dateText: entry.dateText
                    durationText: entry.durationText
                    symbol: entry.symbol
                    playHelp: entry.playHelp
                    playName: entry.playName
                    playable: entry.playable
                    playing: entry.playing
                    pinned: entry.pinned
                    selected: entry.selected
                    regenerating: entry.regenerating
                    divider: entry.divider
                    uploadState: entry.uploadState
                    uploadFraction: entry.uploadFraction
                    uploadText: entry.uploadText
                    uploadSymbol: entry.uploadSymbol
                    texts: section.model.texts
                    root: section.model.root
                    note: entry.kind === "note" ? entry.note : null
                    onOpen: section.model.openNote(entry.note)
                    onTogglePlayback: section.model.togglePlayback(entry.note)
                }
            }
        }
    }
}
