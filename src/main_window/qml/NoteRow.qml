import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.MainWindow

// The card of one note: the kind badge, then the header (title, star, tag,
// regeneration spinner, trailing actions), the preview, the meta line, the
// upload status and the attachment chips. A click opens the note; the
// context menu and the More actions menu list the note's actions; rows of
// the trash offer Restore and Delete Permanently… instead.
//
// A card is made for every row that scrolls into view and for every row of a
// list shown anew, so it stays light: plain anchors and positioners instead
// of layouts, and what only some cards show (the spinner, the upload line,
// the chips, the highlight, tooltips) or what only the pointer or keyboard
// needs (the More actions button) is made when it first shows. (Not
// ComponentBehavior: Bound: Qt 6.4 refuses to make a bound component in a
// Loader.)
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
    // Its menu open, the card stays highlighted though the pointer is on the menu.
    readonly property bool menuOpen: noteMenu.item !== null && noteMenu.item.opened
    readonly property bool highlighted: hovering || selected || activeFocus || menuOpen

    objectName: "noteRow-" + index
    activeFocusOnTab: true
    implicitHeight: Math.max(badge.height, column.height) + 32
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

    // One outline of the resting shadow: SoftShadow's three at a blur of 3
    // and an offset of 1 under the card's corner radius of 14, drawn as the
    // ring that shows around the card.
    component RestingShadowRing: Rectangle {
        required property real spread
        readonly property color shade: Theme.colors.blackAt(Theme.dark ? 0.12 : 0.035)
        x: -spread
        y: 1 - spread
        width: parent.width + 2 * spread
        height: parent.height + 2 * spread
        radius: 14 + spread
        color: "transparent"
        border.width: Math.max(0, spread + 1) + 0.3 * 14 + 1
        border.color: Qt.rgba(shade.r, shade.g, shade.b, 1 - Math.pow(1 - shade.a, 1 / 3))
    }

    component MetaPart: PlainText {
        visible: text !== ""
        font.pixelSize: Theme.caption
        color: Theme.colors.secondary
    }

    // The card: its shadow (deeper under the pointer), face, highlight and
    // outline. Every card has the resting shadow, so it is made of three
    // plain outlines rather than a SoftShadow's repeater.
    RestingShadowRing { spread: -1; visible: !row.hovering }
    RestingShadowRing { spread: 0; visible: !row.hovering }
    RestingShadowRing { spread: 1; visible: !row.hovering }
    Loader {
        anchors.fill: parent
        active: row.hovering
        sourceComponent: SoftShadow {
            radius: 14
            hollow: true
            blur: 12
            offsetY: 5
            color: Theme.colors.blackAt(Theme.dark ? 0.24 : 0.10)
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: Theme.colors.card
    }
    Loader {
        anchors.fill: parent
        active: row.highlighted
        sourceComponent: Rectangle {
            radius: 14
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.colors.accentAt(row.selected ? 0.13 : 0.075) }
                GradientStop { position: 1; color: Theme.colors.accentAt(row.selected ? 0.055 : 0.02) }
            }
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

    // Badge.
    Rectangle {
        id: badge
        objectName: "rowBadge"
        x: 18
        y: 16
        width: 42
        height: 42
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
        // Its label as a tooltip, only for the card under the pointer.
        Loader {
            anchors.fill: parent
            active: row.hovering && row.iconLabel !== ""
            sourceComponent: Item {
                HoverHandler { id: badgeHover }
                ToolTip.visible: badgeHover.hovered
                ToolTip.text: row.iconLabel
                ToolTip.delay: 600
            }
        }
    }

    Column {
        id: column
        x: 76
        y: 16
        width: row.width - 94
        spacing: 8

        // Header line: the title at its width (cut short when the line is
        // full) with the star right after it, then the tag, the spinner and
        // the trailing actions at the end, all centred on one line. Sizes
        // are whole pixels (rounded up) and so are positions, as a layout
        // places them; the actions reach 6 above and below the line.
        Item {
            id: header
            width: column.width
            height: Math.max(Math.ceil(titleText.implicitHeight),
                             tag.visible ? tag.height : 0,
                             regeneratingLoader.active ? 12 : 0,
                             trashActions.active ? Math.ceil(trashActions.implicitHeight) - 12 : 16)

            Item {
                id: titleArea
                width: trailing.x - 10
                height: Math.ceil(titleText.implicitHeight)
                y: Math.round((header.height - height) / 2)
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

            Row {
                id: trailing
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6

                Rectangle {
                    id: tag
                    objectName: "rowTag"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.tagName !== ""
                    width: Math.ceil(tagText.implicitWidth + 16)
                    height: Math.ceil(tagText.implicitHeight + 8)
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
                Loader {
                    id: regeneratingLoader
                    anchors.verticalCenter: parent.verticalCenter
                    active: row.regenerating
                    visible: active
                    sourceComponent: Spinner {
                        objectName: "rowRegenerating"
                        size: 12
                        HoverHandler { id: spinnerHover }
                        ToolTip.visible: spinnerHover.hovered
                        ToolTip.text: row.texts.regenerating
                        Accessible.name: row.texts.regenerating
                    }
                }

                // Trailing actions: the trash's Restore and delete menu (made only
                // for a trashed note: its menu is a whole popup), else More actions.
                Loader {
                    id: trashActions
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.ceil(implicitWidth)
                    active: row.trashed
                    visible: active
                    source: Qt.resolvedUrl("NoteRowTrashActions.qml")
                    onLoaded: item.row = row
                }
                Item {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !row.trashed
                    width: 28
                    height: 28
                    // Made when the card is first highlighted; it stays (hidden
                    // at rest) so that a menu it opened keeps its anchor.
                    Loader {
                        property bool made: false
                        active: row.highlighted || made
                        onLoaded: made = true
                        sourceComponent: MenuButton {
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
                    }
                    Symbol {
                        anchors.centerIn: parent
                        visible: !row.highlighted
                        name: "ellipsis"
                        color: Theme.colors.tertiary
                    }
                }
            }
        }

        PlainText {
            objectName: "rowPreview"
            width: column.width
            height: Math.ceil(implicitHeight)
            visible: text !== ""
            text: row.preview
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            lineHeight: 1.15
            font.pixelSize: Theme.callout
            color: Theme.colors.secondary
        }

        // The meta line: its parts (at most four) side by side.
        Row {
            objectName: "rowMeta"
            height: Math.ceil(implicitHeight)
            spacing: 6
            MetaPart { text: row.metaParts?.[0] ?? "" }
            MetaPart { text: row.metaParts?.[1] ?? "" }
            MetaPart { text: row.metaParts?.[2] ?? "" }
            MetaPart { text: row.metaParts?.[3] ?? "" }
        }

        Loader {
            height: item ? Math.ceil(item.implicitHeight) : 0
            active: row.uploadState !== "none"
            visible: active
            sourceComponent: NoteRowStatus {
                objectName: "rowStatus"
                kind: row.uploadState
                fraction: row.uploadFraction
                text: row.uploadText
                symbol: row.uploadSymbol
                onRetryClicked: row.root.retryUpload(row.note)
            }
        }

        Loader {
            width: column.width
            active: (row.attachments?.length ?? 0) > 0
            visible: active
            sourceComponent: Flickable {
                objectName: "rowAttachments"
                height: Math.ceil(chips.implicitHeight)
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
