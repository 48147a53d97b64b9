pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.AskAI

// The list in which a new chat's note is chosen: a search field (arrows move
// the highlight, Return chooses) over "All notes" and the recent notes.
ColumnLayout {
    id: picker

    required property AskAIScreenModel screen
    readonly property AskAIContextPickerModel rows: screen.picker

    spacing: 4

    function focusSearch() {
        query.forceActiveFocus()
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 30
        Layout.bottomMargin: 4
        radius: 7
        color: Theme.colors.inkAt(0.05)
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 9
            anchors.rightMargin: 9
            spacing: 7
            Symbol {
                name: "magnifyingglass"
                color: Theme.colors.tertiary
            }
            TextField {
                id: query
                objectName: "pickerSearchField"
                Layout.fillWidth: true
                placeholderText: picker.screen.texts.searchNotes
                text: picker.rows.query
                font.pixelSize: Theme.body
                color: Theme.colors.primary
                placeholderTextColor: Theme.colors.tertiary
                background: null
                padding: 0
                Accessible.name: picker.screen.texts.searchNotes
                onTextEdited: picker.rows.query = text
                Keys.onDownPressed: picker.rows.moveDown()
                Keys.onUpPressed: picker.rows.moveUp()
                onAccepted: picker.rows.chooseHighlighted()
            }
        }
    }

    PlainText {
        objectName: "pickerNoMatches"
        visible: picker.rows.isEmpty
        leftPadding: 9
        rightPadding: 9
        topPadding: 14
        bottomPadding: 14
        text: picker.screen.texts.pickerNoMatches
        font.pixelSize: Theme.callout
        color: Theme.colors.secondary
    }

    ListView {
        id: list
        objectName: "pickerList"
        visible: !picker.rows.isEmpty
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(contentHeight, 300)
        clip: true
        spacing: 1
        model: picker.rows
        currentIndex: picker.rows.highlighted
        highlightFollowsCurrentItem: false
        onCurrentIndexChanged: positionViewAtIndex(currentIndex, ListView.Contain)
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        delegate: Column {
            id: entry
            required property int index
            required property string title
            required property string symbol
            required property string trailing
            required property bool selected
            required property bool highlighted
            required property bool showsHeader
            width: list.width

            PlainText {
                visible: entry.showsHeader
                leftPadding: 9
                rightPadding: 9
                topPadding: 8
                bottomPadding: 3
                text: picker.screen.texts.pickerRecent
                font.pixelSize: Theme.caption
                font.weight: Font.DemiBold
                color: Theme.colors.secondary
            }
            Rectangle {
                objectName: "pickerRow" + entry.index
                width: parent.width
                height: 30
                radius: 6
                color: entry.highlighted ? Theme.colors.accent : "transparent"
                Accessible.role: Accessible.Button
                Accessible.name: entry.title
                Accessible.checked: entry.selected
                Accessible.onPressAction: picker.rows.choose(entry.index)
                readonly property color ink: entry.highlighted ? "white" : Theme.colors.primary

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 9
                    anchors.rightMargin: 9
                    spacing: 9
                    Symbol {
                        Layout.preferredWidth: 16
                        name: entry.symbol
                        color: parent.parent.ink
                    }
                    PlainText {
                        Layout.fillWidth: true
                        text: entry.title
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 13
                        color: parent.parent.ink
                    }
                    Symbol {
                        visible: entry.selected
                        name: "checkmark"
                        size: 11
                        font.weight: Font.DemiBold
                        color: parent.parent.ink
                    }
                    PlainText {
                        visible: !entry.selected && entry.trailing !== ""
                        text: entry.trailing
                        font.pixelSize: 12
                        color: entry.highlighted ? Qt.rgba(1, 1, 1, 0.75) : Theme.colors.secondary
                    }
                }
                HoverHandler {
                    onHoveredChanged: if (hovered) picker.rows.hover(entry.index)
                }
                TapHandler {
                    onTapped: picker.rows.choose(entry.index)
                }
            }
        }
    }
}
