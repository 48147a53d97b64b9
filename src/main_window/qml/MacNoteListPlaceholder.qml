pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Corvane.Ui
import Corvane.MainWindow

// A plain list of the current destination's notes (title and preview) until
// the note list has its own screen; its empty state follows the destination
// and the search.
Item {
    id: listPane

    required property MacRootViewModel root

    ListView {
        id: list
        objectName: "noteListView"
        anchors.fill: parent
        anchors.leftMargin: 28
        anchors.rightMargin: 28
        topMargin: 12
        bottomMargin: 80
        clip: true
        spacing: 6
        model: listPane.root.noteRows
        activeFocusOnTab: true
        keyNavigationEnabled: true
        Accessible.role: Accessible.List
        onAtYEndChanged: if (atYEnd) listPane.root.listEndReached()

        delegate: MacRowButton {
            id: row
            required property QtObject note
            required property string title
            required property string preview
            required property string noteID
            width: ListView.view.width
            cornerRadius: 10
            focusPolicy: Qt.TabFocus
            Accessible.name: title
            onClicked: listPane.root.open(note)
            Keys.onReturnPressed: listPane.root.open(note)
            Keys.onDeletePressed: listPane.root.deleteFromList(note)
            background: Rectangle {
                radius: 10
                color: Theme.colors.card
                border.width: row.activeFocus ? 2 : 0
                border.color: Theme.colors.accentAt(0.6)
            }
            contentItem: ColumnLayout {
                spacing: 3
                Text {
                    Layout.fillWidth: true
                    Layout.topMargin: 10
                    Layout.leftMargin: 14
                    Layout.rightMargin: 14
                    text: row.title
                    elide: Text.ElideRight
                    font.pixelSize: Theme.body
                    font.weight: Font.DemiBold
                    color: Theme.colors.primary
                }
                Text {
                    Layout.fillWidth: true
                    Layout.bottomMargin: 10
                    Layout.leftMargin: 14
                    Layout.rightMargin: 14
                    visible: row.preview !== ""
                    text: row.preview
                    elide: Text.ElideRight
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.callout
                    color: Theme.colors.secondary
                }
            }
        }
    }

    MacRouteEmptyState {
        objectName: "noteListEmpty"
        anchors.fill: parent
        visible: list.count === 0
        symbol: listPane.root.emptySymbol
        name: listPane.root.emptyTitle
        message: listPane.root.emptyMessage
    }
}
