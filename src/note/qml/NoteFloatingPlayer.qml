pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQml.Models
import Corvane.Ui
import Corvane.Note

// The audio bar floating over the bottom of the note: a small capsule (play,
// time, expand, progress line) or the full bar (±15 s, play, times, scrubber,
// speed, collapse). The choice is kept for all notes.
Item {
    id: bar

    property var note
    property var home
    property var player
    property var detail
    property var tools
    // Where the collapsed flag is kept (the app's defaults when null).
    property QtObject defaults: null

    readonly property FloatingPlayerModel model: playerModel

    objectName: "noteFloatingPlayer"
    implicitHeight: (model.isCollapsed ? 48 : 64) + 20
    implicitWidth: 760

    FloatingPlayerModel {
        id: playerModel
        player: bar.player
        noteLength: bar.tools ? bar.tools.audioLength : 0
        defaults: bar.defaults
    }

    component PlayButton: AbstractButton {
        id: play
        property real diameter: 34
        implicitWidth: diameter
        implicitHeight: diameter
        enabled: playerModel.canPlay
        opacity: enabled ? 1 : 0.45
        Accessible.name: playerModel.playLabel
        Accessible.onPressAction: if (play.enabled) play.clicked()
        ToolTip.visible: hovered
        ToolTip.text: playerModel.playLabel
        hoverEnabled: true
        onClicked: playerModel.togglePlayback()
        background: Rectangle {
            radius: width / 2
            color: Theme.colors.accent
        }
        contentItem: Item {
            Symbol {
                anchors.centerIn: parent
                name: playerModel.playSymbol
                size: play.diameter * 0.38
                color: Theme.colors.onAccent
            }
        }
    }

    FloatingGlass {
        id: collapsed
        objectName: "playerCollapsed"
        visible: playerModel.isCollapsed
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        width: 236
        height: 48
        radius: 24
        glassId: "player"

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 7
            anchors.rightMargin: 7
            spacing: 8
            PlayButton { objectName: "collapsedPlayButton"; diameter: 34 }
            Row {
                Layout.fillWidth: true
                PlainText {
                    objectName: "collapsedCurrentTime"
                    text: playerModel.currentTimeText
                    font.family: "monospace"
                    font.pixelSize: Theme.callout
                    color: Theme.colors.primary
                }
                PlainText {
                    objectName: "collapsedDuration"
                    text: " / " + playerModel.durationText
                    font.family: "monospace"
                    font.pixelSize: Theme.callout
                    color: Theme.colors.secondary
                }
            }
            IconButton {
                objectName: "expandButton"
                size: 32
                symbol: "chevron.up"
                foreground: Theme.colors.secondary
                Accessible.name: playerModel.texts.expand
                ToolTip.visible: hovered
                ToolTip.text: playerModel.texts.expand
                onClicked: playerModel.isCollapsed = false
            }
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 22
            anchors.rightMargin: 22
            anchors.bottomMargin: 4
            height: 2
            radius: 1
            color: Theme.colors.inkAt(0.1)
            Rectangle {
                objectName: "collapsedProgress"
                width: parent.width * playerModel.progress
                height: parent.height
                radius: 1
                color: Theme.colors.accent
            }
        }
    }

    FloatingGlass {
        id: expanded
        objectName: "playerExpanded"
        visible: !playerModel.isCollapsed
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        width: Math.min(760, bar.width - 48)
        height: 64
        radius: 18
        glassId: "player"

        // On a narrow bar the times give way, so that every button stays on it.
        readonly property bool showsTimes: playerModel.showsTimes(width, [leftControls.implicitWidth, rightControls.implicitWidth],
                                                                   [currentTime.implicitWidth, durationTime.implicitWidth])

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: playerModel.barInset
            anchors.rightMargin: playerModel.barInset
            spacing: playerModel.barSpacing
            RowLayout {
                id: leftControls
                spacing: playerModel.barSpacing
                IconButton {
                    objectName: "skipBackButton"
                    size: 32
                    symbol: "gobackward.15"
                    Accessible.name: playerModel.texts.back15
                    ToolTip.visible: hovered
                    ToolTip.text: playerModel.texts.back15
                    onClicked: playerModel.skipBack()
                }
                PlayButton { objectName: "playButton"; diameter: 40 }
                IconButton {
                    objectName: "skipForwardButton"
                    size: 32
                    symbol: "goforward.15"
                    Accessible.name: playerModel.texts.forward15
                    ToolTip.visible: hovered
                    ToolTip.text: playerModel.texts.forward15
                    onClicked: playerModel.skipForward()
                }
            }
            PlainText {
                id: currentTime
                objectName: "currentTime"
                visible: expanded.showsTimes
                Layout.leftMargin: playerModel.timeLead
                Layout.preferredWidth: Math.max(playerModel.timeMinimum, implicitWidth)
                horizontalAlignment: Text.AlignRight
                text: playerModel.currentTimeText
                font.family: "monospace"
                font.pixelSize: Theme.callout
                color: Theme.colors.primary
            }
            NotePlayerScrubber {
                Layout.fillWidth: true
                Layout.leftMargin: playerModel.trackMargin
                Layout.rightMargin: playerModel.trackMargin
                model: playerModel
            }
            PlainText {
                id: durationTime
                objectName: "durationTime"
                visible: expanded.showsTimes
                Layout.preferredWidth: Math.max(playerModel.timeMinimum, implicitWidth)
                text: playerModel.durationText
                font.family: "monospace"
                font.pixelSize: Theme.callout
                color: Theme.colors.secondary
            }
            RowLayout {
                id: rightControls
                spacing: playerModel.barSpacing
                MenuButton {
                    id: speedButton
                    objectName: "speedButton"
                    Accessible.name: playerModel.texts.speed
                    ToolTip.visible: hovered
                    ToolTip.text: playerModel.texts.speed
                    menu: speedMenu
                    contentItem: Rectangle {
                        implicitWidth: Math.max(26, speedText.implicitWidth) + 16
                        implicitHeight: 28
                        radius: 7
                        color: Theme.colors.inkAt(0.05)
                        border.width: 1
                        border.color: Theme.colors.inkAt(0.1)
                        PlainText {
                            id: speedText
                            objectName: "speedText"
                            anchors.centerIn: parent
                            text: playerModel.rateText
                            font.pixelSize: Theme.callout
                            font.weight: Font.DemiBold
                            color: Theme.colors.primary
                        }
                    }
                    PopupMenu {
                        id: speedMenu
                        Instantiator {
                            model: playerModel.speeds
                            delegate: PopupMenuItem {
                                required property var modelData
                                objectName: "speed-" + modelData.rate
                                text: modelData.text
                                checkable: true
                                checked: modelData.selected
                                onTriggered: playerModel.setSpeed(modelData.rate)
                            }
                            onObjectAdded: (index, object) => speedMenu.insertItem(index, object)
                            onObjectRemoved: (index, object) => speedMenu.removeItem(object)
                        }
                    }
                }
                Rectangle {
                    Layout.leftMargin: 4
                    Layout.rightMargin: 4
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: 24
                    color: Theme.colors.separator
                }
                IconButton {
                    objectName: "collapseButton"
                    size: 32
                    symbol: "chevron.down"
                    foreground: Theme.colors.secondary
                    Accessible.name: playerModel.texts.collapse
                    ToolTip.visible: hovered
                    ToolTip.text: playerModel.texts.collapse
                    onClicked: playerModel.isCollapsed = true
                }
            }
        }
    }

    // The recording cannot be played: why, and a way to fetch it again, over the bar.
    FloatingGlass {
        objectName: "playerError"
        visible: playerModel.showsError
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: playerModel.isCollapsed ? collapsed.top : expanded.top
        anchors.bottomMargin: 8
        width: errorRow.implicitWidth + 24
        height: Math.max(40, errorRow.implicitHeight + 12)
        radius: height / 2
        glassId: "playerError"

        RowLayout {
            id: errorRow
            anchors.centerIn: parent
            spacing: 8
            Symbol { name: "exclamationmark.triangle"; size: Theme.callout; color: Theme.colors.destructive }
            PlainText {
                objectName: "playerErrorText"
                text: playerModel.errorText
                font.pixelSize: Theme.callout
                color: Theme.colors.primary
            }
            PushButton {
                objectName: "playerRetryButton"
                text: playerModel.texts.retry
                Accessible.name: playerModel.texts.retry
                onClicked: playerModel.retry()
            }
        }
    }
}
