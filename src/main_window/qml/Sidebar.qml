pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.MainWindow

// The leading column: the destinations (with the tasks badge), the notes
// filters, the tags and the trash as one list, and the footer with the sync
// status and the account row.
Rectangle {
    id: sidebar

    required property RootViewModel root
    signal settingsRequested()

    readonly property SidebarModel model: root.sidebar

    color: Theme.colors.card

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PlainText {
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.topMargin: 16
            Layout.bottomMargin: 8
            text: sidebar.root.texts.productName
            font.pixelSize: Theme.title3
            font.weight: Font.Bold
            color: Theme.colors.primary
        }

        ListView {
            id: list
            objectName: "sidebarList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: sidebar.model
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: true
            activeFocusOnTab: true
            Accessible.role: Accessible.List
            Accessible.name: sidebar.root.texts.productName

            delegate: Item {
                id: entry
                required property int index
                required property string kind
                required property string title
                required property string symbol
                required property int destination
                required property string tagName
                required property int badge
                required property bool selected

                width: ListView.view.width
                height: kind === "header" ? (title === "" ? 14 : 30) : 32

                PlainText {
                    visible: entry.kind === "header"
                    anchors.left: parent.left
                    anchors.leftMargin: 18
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 6
                    text: entry.title
                    font.pixelSize: Theme.caption
                    font.weight: Font.DemiBold
                    color: Theme.colors.secondary
                }

                RowButton {
                    objectName: "sidebarRow-" + (entry.tagName !== "" ? "tag-" + entry.tagName : entry.destination)
                    visible: entry.kind === "row"
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    cornerRadius: 6
                    checkable: false
                    focusPolicy: Qt.TabFocus
                    Accessible.name: entry.title
                    onClicked: sidebar.root.select(entry.destination, entry.tagName)

                    background: Rectangle {
                        radius: 6
                        color: entry.selected ? Theme.colors.tint : Theme.colors.accentAt(0)
                    }
                    contentItem: RowLayout {
                        spacing: 8
                        Item { Layout.preferredWidth: 2 }
                        Symbol {
                            Layout.preferredWidth: 18
                            name: entry.symbol
                            size: Theme.body
                            color: entry.selected ? Theme.colors.accent : Theme.colors.secondary
                        }
                        PlainText {
                            Layout.fillWidth: true
                            text: entry.title
                            elide: Text.ElideRight
                            font.pixelSize: Theme.body
                            color: Theme.colors.primary
                        }
                        Rectangle {
                            objectName: "badge"
                            visible: entry.badge > 0
                            Layout.preferredHeight: 18
                            Layout.preferredWidth: Math.max(18, badgeText.implicitWidth + 10)
                            radius: 9
                            color: Theme.colors.quaternary
                            PlainText {
                                id: badgeText
                                anchors.centerIn: parent
                                text: entry.badge
                                font.pixelSize: Theme.caption
                                font.weight: Font.DemiBold
                                color: Theme.colors.primary
                            }
                        }
                        Item { Layout.preferredWidth: 4 }
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.colors.separator
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.topMargin: 14
            Layout.bottomMargin: 14
            spacing: 10

            RowLayout {
                objectName: "syncStatusRow"
                Layout.fillWidth: true
                spacing: 7
                Accessible.role: Accessible.StaticText
                Accessible.name: sidebar.model.syncText
                Spinner {
                    visible: sidebar.model.syncSpinning
                    size: 12
                }
                Symbol {
                    visible: !sidebar.model.syncSpinning
                    name: sidebar.model.syncSymbol
                    size: Theme.caption
                    color: sidebar.model.syncAccent ? Theme.colors.accent : Theme.colors.secondary
                }
                PlainText {
                    objectName: "syncStatusText"
                    Layout.fillWidth: true
                    text: sidebar.model.syncText
                    elide: Text.ElideRight
                    font.pixelSize: Theme.caption
                    color: sidebar.model.syncAccent ? Theme.colors.accent : Theme.colors.secondary
                }
            }

            RowButton {
                objectName: "mac.home.settings"
                Layout.fillWidth: true
                Layout.leftMargin: -6
                Layout.rightMargin: -6
                cornerRadius: 8
                focusPolicy: Qt.TabFocus
                Accessible.name: sidebar.model.accountTitle
                onClicked: sidebar.settingsRequested()
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: sidebar.model.accountTitle
                contentItem: RowLayout {
                    implicitHeight: 38
                    spacing: 9
                    Item { Layout.preferredWidth: 0 }
                    Rectangle {
                        Layout.preferredWidth: 26
                        Layout.preferredHeight: 26
                        radius: 13
                        color: sidebar.model.avatarInitial !== "" ? Theme.colors.accent : Theme.colors.accentAt(0)
                        PlainText {
                            anchors.centerIn: parent
                            visible: sidebar.model.avatarInitial !== ""
                            text: sidebar.model.avatarInitial
                            font.pixelSize: Theme.caption
                            font.weight: Font.DemiBold
                            color: "white"
                        }
                        Symbol {
                            anchors.centerIn: parent
                            visible: sidebar.model.avatarInitial === ""
                            name: "gearshape"
                            color: Theme.colors.secondary
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 1
                        PlainText {
                            Layout.fillWidth: true
                            visible: sidebar.model.accountName !== ""
                            text: sidebar.model.accountName
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.pixelSize: Theme.callout
                            font.weight: Font.Medium
                            color: Theme.colors.primary
                        }
                        PlainText {
                            Layout.fillWidth: true
                            text: sidebar.model.accountTitle
                            // Longer in some languages: a second line rather than a cut.
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            font.pixelSize: sidebar.model.accountName !== "" ? Theme.caption : Theme.callout
                            color: sidebar.model.accountName !== "" ? Theme.colors.secondary : Theme.colors.primary
                        }
                    }
                    Symbol {
                        name: "chevron.right"
                        size: Theme.caption
                        color: Theme.colors.tertiary
                    }
                    Item { Layout.preferredWidth: 0 }
                }
            }
        }
    }
}
