import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.MainWindow

// One recent note: the play, lock or document tile, title and preview, the
// upload line, the time and duration, the more-actions button. A click opens
// the note; hover and selection tint it.
Item {
    id: noteRow

    // The row's texts and flags, as the dashboard's recent rows give them.
    property string title
    property string preview
    property string dateText
    property string durationText
    property string symbol
    property string playHelp
    property string playName
    property bool playable: false
    property bool playing: false
    property bool pinned: false
    property bool selected: false
    property bool regenerating: false
    property bool divider: false
    // The upload line, as the note list's cards show it.
    property string uploadState: "none"
    property real uploadFraction: -1
    property string uploadText
    property string uploadSymbol
    required property var texts
    // The root and the note for the note's actions menu (right click, Shift+F10).
    property RootViewModel root: null
    property QtObject note: null
    signal open()
    signal togglePlayback()

    readonly property bool lit: hover.hovered || noteRow.playing
    // The upload line, when there is one, adds its height under the main line.
    implicitHeight: content.implicitHeight + 18 + (rowStatus.shown ? rowStatus.implicitHeight + 3 : 0)
    Accessible.role: Accessible.Button
    Accessible.name: noteRow.title
    Accessible.onPressAction: noteRow.open()

    Rectangle {
        objectName: "dividerLine"
        visible: noteRow.divider
        x: 60
        width: parent.width - 60 - 14
        height: 1
        color: Theme.colors.separator
    }
    Rectangle {
        objectName: "hoverBackground"
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        radius: 10
        visible: hover.hovered || noteRow.selected
        color: Theme.colors.accentAt(noteRow.selected ? 0.1 : 0.05)
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: noteRow.open() }
    TapHandler {
        acceptedButtons: Qt.RightButton
        enabled: noteRow.root !== null && noteRow.note !== null
        onTapped: (eventPoint) => noteMenu.openAt(noteRow, eventPoint.position.x, eventPoint.position.y)
    }
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier) && noteRow.root && noteRow.note) {
            noteMenu.openAt(noteRow, 24, noteRow.height / 2)
            event.accepted = true
        }
    }
    NoteMenu {
        id: noteMenu
        objectName: "recentNoteMenu"
        root: noteRow.root
        note: noteRow.note
    }

    RowLayout {
        id: content
        objectName: "rowContent"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.top: parent.top
        anchors.topMargin: 9
        spacing: 12

        AbstractButton {
            id: tile
            objectName: "playButton"
            enabled: noteRow.playable
            implicitWidth: 32
            implicitHeight: 32
            Accessible.name: noteRow.playable ? noteRow.playName : noteRow.title
            Accessible.onPressAction: if (tile.enabled) tile.clicked()
            ToolTip.visible: enabled && hovered
            ToolTip.text: noteRow.playHelp
            onClicked: noteRow.togglePlayback()
            background: Rectangle {
                radius: width / 2
                color: noteRow.lit ? Theme.colors.accentAt(0.12) : Theme.colors.inkAt(0.05)
            }
            contentItem: Symbol {
                name: noteRow.symbol
                size: 11
                font.weight: Font.DemiBold
                color: noteRow.lit ? Theme.colors.accent : Theme.colors.secondary
            }
        }
        ColumnLayout {
            id: rowText
            objectName: "rowText"
            Layout.fillWidth: true
            spacing: 3
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                PlainText {
                    objectName: "rowTitle"
                    Layout.fillWidth: implicitWidth > parent.width - 40
                    text: noteRow.title
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Theme.colors.primary
                }
                Symbol {
                    visible: noteRow.pinned
                    name: "star.fill"
                    size: Theme.caption - 1
                    color: Theme.colors.accent
                }
                Spinner {
                    visible: noteRow.regenerating
                    size: 10
                    ToolTip.visible: regeneratingHover.hovered
                    ToolTip.text: noteRow.texts.regenerating
                    HoverHandler { id: regeneratingHover }
                }
                Item { Layout.fillWidth: true }
            }
            PlainText {
                objectName: "rowPreview"
                Layout.fillWidth: true
                visible: text !== ""
                text: noteRow.preview
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: Theme.callout
                color: Theme.colors.secondary
            }
        }
        Item { Layout.minimumWidth: 12; Layout.preferredWidth: 12 }
        ColumnLayout {
            spacing: 3
            PlainText {
                objectName: "rowDate"
                Layout.alignment: Qt.AlignRight
                text: noteRow.dateText
                font.pixelSize: Theme.caption
                color: Theme.colors.secondary
            }
            PlainText {
                objectName: "rowDuration"
                Layout.alignment: Qt.AlignRight
                text: noteRow.durationText
                font.pixelSize: Theme.caption
                color: Theme.colors.secondary
            }
        }
        // The note's actions menu, as the right click opens it; shown on hover
        // or selection, its place kept otherwise.
        MenuButton {
            id: moreButton
            objectName: "moreActionsButton"
            enabled: noteRow.root !== null && noteRow.note !== null
            opacity: hover.hovered || noteRow.selected ? 1 : 0
            Accessible.name: noteRow.texts.moreActions
            ToolTip.visible: hovered
            ToolTip.text: noteRow.texts.moreActions
            onClicked: noteMenu.openAt(moreButton, 0, moreButton.height)
            contentItem: HoverTarget {
                size: 28
                Symbol {
                    name: "ellipsis"
                    color: hover.hovered || noteRow.selected ? Theme.colors.primary : Theme.colors.secondary
                }
            }
        }
    }

    // Under the title and preview, from their left edge.
    NoteRowStatus {
        id: rowStatus
        objectName: "rowStatus"
        readonly property bool shown: noteRow.uploadState !== "none"
        x: content.x + rowText.x
        y: content.y + content.height + 3
        width: rowText.width
        kind: noteRow.uploadState
        fraction: noteRow.uploadFraction
        text: noteRow.uploadText
        symbol: noteRow.uploadSymbol
        onRetryClicked: if (noteRow.root && noteRow.note) noteRow.root.retryUpload(noteRow.note)
    }
}
