pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.Ui
import Corvane.MainWindow

// The card of one note: the kind badge, then the header (title, star, tag,
// regeneration spinner, trailing actions), the preview, the meta line, the
// upload status and the attachment chips. A click opens the note; the
// context menu and the More actions menu list the note's actions; rows of
// the trash offer Restore and Delete Permanently… instead.
Item {
    id: row

    required property RootViewModel root
    required property int index
    required property QtObject note
    required property string noteID
    required property string title
    required property string preview
    required property string iconSymbol
    required property string iconLabel
    required property bool pinned
    required property bool trashed
    required property string tagName
    required property bool regenerating
    required property bool selected
    required property var metaParts
    required property string uploadState
    required property real uploadFraction
    required property string uploadText
    required property string uploadSymbol
    required property var attachments

    readonly property var texts: root.texts
    // The pointer counts only while the list stands still.
    readonly property bool hovering: hover.hovered && !root.isScrollingList
    readonly property bool highlighted: hovering || selected || activeFocus

    objectName: "noteRow-" + index
    activeFocusOnTab: true
    implicitHeight: content.implicitHeight + 32
    scale: hovering ? 1.004 : 1
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: root.open(note)

    Behavior on scale {
        NumberAnimation { duration: 180; easing.type: Easing.OutQuad }
    }

    HoverHandler {
        id: hover
        enabled: !row.root.isScrollingList
        cursorShape: Qt.PointingHandCursor
    }
    // Clicks that no inner control takes: open the note, or its menu.
    TapHandler {
        enabled: !row.root.isScrollingList
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onTapped: (point, button) => {
            if (button === Qt.RightButton) {
                noteMenu.openAt(row, point.position.x, point.position.y)
            } else {
                row.root.open(row.note)
            }
        }
    }
    Keys.onReturnPressed: root.open(note)
    Keys.onEnterPressed: root.open(note)
    Keys.onDeletePressed: root.deleteFromList(note)
    Keys.onMenuPressed: noteMenu.openAt(row, 24, row.height / 2)
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
            noteMenu.openAt(row, 24, row.height / 2)
            event.accepted = true
        }
    }

    // The note's menu, made when it first opens: a menu is a whole popup,
    // too much to make with every card that scrolls into view.
    Loader {
        id: noteMenu
        function openAt(target, x, y) {
            if (!item)
                setSource(Qt.resolvedUrl("NoteMenu.qml"), { objectName: "noteMenu", root: row.root })
            item.note = row.note
            item.openAt(target, x, y)
        }
    }

    Item {
        anchors.fill: parent
        SoftShadow {
            anchors.fill: parent
            radius: 14
            hollow: true
            blur: row.hovering ? 12 : 3
            offsetY: row.hovering ? 5 : 1
            color: Theme.colors.blackAt(Theme.dark ? (row.hovering ? 0.24 : 0.12) : (row.hovering ? 0.10 : 0.035))
        }
        Rectangle {
            anchors.fill: parent
            radius: 14
            color: Theme.colors.card
        }
        Rectangle {
            anchors.fill: parent
            radius: 14
            visible: row.highlighted
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.colors.accentAt(row.selected ? 0.13 : 0.075) }
                GradientStop { position: 1; color: Theme.colors.accentAt(row.selected ? 0.055 : 0.02) }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 14
            color: "transparent"
            border.width: row.activeFocus ? 2 : 1
            border.color: row.highlighted ? Theme.colors.accentAt(row.activeFocus ? 0.6 : 0.22)
                                          : Theme.colors.inkAt(0.065)
        }
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        anchors.topMargin: 16
        anchors.bottomMargin: 16
        spacing: 16

        // Badge.
        Rectangle {
            objectName: "rowBadge"
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 42
            Layout.preferredHeight: 42
            radius: 21
            color: row.highlighted ? Theme.colors.accentAt(0.12) : Theme.colors.inkAt(0.045)
            border.width: 1
            border.color: Theme.colors.inkAt(row.hovering ? 0.10 : 0.06)
            Accessible.role: Accessible.Graphic
            Accessible.name: row.iconLabel
            Symbol {
                anchors.centerIn: parent
                name: row.iconSymbol
                size: 15
                color: row.highlighted ? Theme.colors.accent : Theme.colors.secondary
            }
            HoverHandler { id: badgeHover }
            ToolTip.visible: badgeHover.hovered && row.iconLabel !== ""
            ToolTip.text: row.iconLabel
            ToolTip.delay: 600
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 8

            // Header line.
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                // The title at its width (cut short when the line is full), the star right after it.
                Item {
                    id: titleArea
                    Layout.fillWidth: true
                    Layout.rightMargin: 4
                    implicitHeight: titleText.implicitHeight
                    PlainText {
                        id: titleText
                        objectName: "rowTitle"
                        width: Math.min(implicitWidth, titleArea.width - (star.visible ? star.width + 6 : 0))
                        text: row.title
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        color: Theme.colors.primary
                    }
                    Symbol {
                        id: star
                        objectName: "rowStar"
                        x: titleText.width + 6
                        anchors.verticalCenter: titleText.verticalCenter
                        visible: row.pinned
                        name: "star.fill"
                        size: Theme.caption
                        color: Theme.colors.accent
                    }
                }
                Rectangle {
                    objectName: "rowTag"
                    visible: row.tagName !== ""
                    implicitWidth: tagText.implicitWidth + 16
                    implicitHeight: tagText.implicitHeight + 8
                    radius: height / 2
                    color: Theme.colors.inkAt(0.07)
                    PlainText {
                        id: tagText
                        anchors.centerIn: parent
                        text: row.tagName
                        font.pixelSize: Theme.caption
                        font.weight: Font.Medium
                        color: Theme.colors.secondary
                    }
                }
                Spinner {
                    objectName: "rowRegenerating"
                    visible: row.regenerating
                    size: 12
                    HoverHandler { id: spinnerHover }
                    ToolTip.visible: spinnerHover.hovered
                    ToolTip.text: row.texts.regenerating
                    Accessible.name: row.texts.regenerating
                }

                // Trailing actions: the trash's Restore and delete menu (made only
                // for a trashed note: its menu is a whole popup), else More actions.
                Loader {
                    active: row.trashed
                    visible: active
                    Layout.topMargin: -6
                    Layout.bottomMargin: -6
                    source: Qt.resolvedUrl("NoteRowTrashActions.qml")
                    onLoaded: item.row = row
                }
                Item {
                    visible: !row.trashed
                    implicitWidth: 28
                    implicitHeight: 28
                    Layout.topMargin: -6
                    Layout.bottomMargin: -6
                    MenuButton {
                        id: moreButton
                        objectName: "moreActionsButton"
                        visible: row.highlighted
                        Accessible.name: row.texts.moreActions
                        ToolTip.visible: hovered
                        ToolTip.text: row.texts.moreActions
                        onClicked: noteMenu.openAt(moreButton, 0, moreButton.height)
                        contentItem: HoverTarget {
                            size: 28
                            Symbol { name: "ellipsis"; color: Theme.colors.primary }
                        }
                    }
                    Symbol {
                        anchors.centerIn: parent
                        visible: !row.highlighted
                        name: "ellipsis"
                        color: Theme.colors.tertiary
                    }
                }
            }

            PlainText {
                objectName: "rowPreview"
                Layout.fillWidth: true
                visible: text !== ""
                text: row.preview
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                lineHeight: 1.15
                font.pixelSize: Theme.callout
                color: Theme.colors.secondary
            }

            Row {
                objectName: "rowMeta"
                spacing: 6
                Repeater {
                    model: row.metaParts
                    PlainText {
                        required property string modelData
                        text: modelData
                        font.pixelSize: Theme.caption
                        color: Theme.colors.secondary
                    }
                }
            }

            NoteRowStatus {
                objectName: "rowStatus"
                kind: row.uploadState
                fraction: row.uploadFraction
                text: row.uploadText
                symbol: row.uploadSymbol
                onRetryClicked: row.root.retryUpload(row.note)
            }

            Flickable {
                objectName: "rowAttachments"
                visible: row.attachments.length > 0
                Layout.fillWidth: true
                Layout.preferredHeight: chips.implicitHeight
                contentWidth: chips.implicitWidth
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Row {
                    id: chips
                    spacing: 7
                    Repeater {
                        model: row.attachments
                        AttachmentPreviewButton {
                            required property var modelData
                            root: row.root
                            entry: modelData
                        }
                    }
                }
            }
        }
    }
}
