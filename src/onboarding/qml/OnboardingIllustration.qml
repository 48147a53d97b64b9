import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Corvane.Ui

// A page's picture: a floating card with a large symbol and a motif, two
// badges beside it and a slow idle motion. `picture` comes from the screen
// model (icon, motif, badges, bar heights, chips, texts).
Item {
    id: art

    required property var picture
    property bool raised: false
    readonly property color cardColor: Theme.colors.card

    implicitWidth: 390
    implicitHeight: 390

    // The motion stops while the window is hidden or minimized: Qt Quick keeps
    // ticking running animations on the main thread even with nothing shown.
    SequentialAnimation on raised {
        objectName: "illustrationMotion"
        loops: Animation.Infinite
        running: art.visible && art.Window.visibility !== Window.Hidden
                 && art.Window.visibility !== Window.Minimized
        PropertyAction { value: true }
        PauseAnimation { duration: 1200 }
        PropertyAction { value: false }
        PauseAnimation { duration: 1200 }
    }

    // The card.
    Item {
        id: card
        width: 310
        height: 270
        anchors.centerIn: parent
        anchors.verticalCenterOffset: art.raised ? -5 : 5
        Behavior on anchors.verticalCenterOffset { NumberAnimation { duration: 1200; easing.type: Easing.InOutQuad } }

        SoftShadow {
            anchors.fill: parent
            radius: 34
            blur: 34
            offsetY: 22
            color: Theme.colors.blackAt(Theme.colors.dark ? 0.35 : 0.12)
        }
        Rectangle {
            anchors.fill: parent
            radius: 34
            color: art.cardColor
            border.width: 1
            border.color: Theme.colors.inkAt(0.08)
        }
        ColumnLayout {
            anchors.centerIn: parent
            spacing: 26
            Symbol {
                objectName: "illustrationIcon"
                Layout.alignment: Qt.AlignHCenter
                name: art.picture.icon
                size: 58
                color: Theme.colors.accent
            }
            Loader {
                Layout.alignment: Qt.AlignHCenter
                sourceComponent: {
                    switch (art.picture.motif) {
                    case "soundBars": return soundBars
                    case "shortcutKeys": return shortcutKeys
                    case "textLines": return textLines
                    case "settingsRow": return settingsRow
                    default: return chips
                    }
                }
            }
        }
    }

    // The badges, moving against the card.
    Repeater {
        model: [
            { symbol: art.picture.firstBadge, tint: "orange", dx: -168, dy: 112 },
            { symbol: art.picture.secondBadge, tint: "accent", dx: 166, dy: -116 }
        ]
        delegate: Item {
            required property var modelData
            width: 52
            height: 52
            x: (art.width - width) / 2 + modelData.dx
            y: (art.height - height) / 2 + modelData.dy + (art.raised ? 4 : -4)
            Behavior on y { NumberAnimation { duration: 1200; easing.type: Easing.InOutQuad } }
            SoftShadow { anchors.fill: parent; radius: 26; blur: 14; offsetY: 7; color: Theme.colors.blackAt(0.1) }
            Rectangle {
                anchors.fill: parent
                radius: 26
                color: art.cardColor
                border.width: 1
                border.color: Theme.colors.inkAt(0.08)
            }
            Symbol {
                anchors.centerIn: parent
                name: parent.modelData.symbol
                size: 20
                color: parent.modelData.tint === "orange" ? Theme.colors.warning : Theme.colors.accent
            }
        }
    }

    Component {
        id: soundBars
        Row {
            height: 70
            spacing: 7
            Repeater {
                model: 19
                delegate: Rectangle {
                    required property int index
                    anchors.verticalCenter: parent.verticalCenter
                    width: 5
                    radius: 2.5
                    height: art.raised ? art.picture.raisedHeights[index] : art.picture.restHeights[index]
                    color: Theme.colors.accentAt(index % 2 === 0 ? 0.9 : 0.45)
                    Behavior on height { NumberAnimation { duration: 1200; easing.type: Easing.InOutQuad } }
                }
            }
        }
    }
    Component {
        id: shortcutKeys
        Row {
            spacing: 10
            component Key: Rectangle {
                property alias label: keyText.text
                property real minimumWidth: 45
                width: Math.max(minimumWidth, keyText.implicitWidth + 20)
                height: 38
                radius: 9
                color: Theme.colors.inkAt(0.08)
                border.width: 1
                border.color: Theme.colors.inkAt(0.1)
                PlainText {
                    id: keyText
                    anchors.centerIn: parent
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: Theme.colors.primary
                }
            }
            Repeater {
                model: art.picture.shortcutKeys
                delegate: Row {
                    id: keyEntry
                    required property string modelData
                    required property int index
                    spacing: 10
                    PlainText {
                        visible: keyEntry.index > 0
                        anchors.verticalCenter: parent.verticalCenter
                        text: "+"
                        font.pixelSize: 15
                        color: Theme.colors.secondary
                    }
                    Key { objectName: "shortcutKey"; label: keyEntry.modelData; minimumWidth: 92 }
                }
            }
        }
    }
    Component {
        id: textLines
        Column {
            spacing: 11
            Repeater {
                model: [220, 180, 205]
                delegate: Rectangle {
                    required property int modelData
                    width: modelData
                    height: 10
                    radius: 5
                    color: Theme.colors.inkAt(0.12)
                }
            }
        }
    }
    Component {
        id: chips
        Row {
            spacing: 13
            Repeater {
                model: art.picture.chips
                delegate: Item {
                    required property string modelData
                    width: 50
                    height: 50
                    Rectangle { anchors.fill: parent; radius: 25; color: Theme.colors.accentAt(0.12) }
                    Symbol { anchors.centerIn: parent; name: parent.modelData; size: 20; color: Theme.colors.accent }
                    Rectangle {
                        visible: art.picture.motif === "permissionTiles"
                        width: 20; height: 20; radius: 10
                        x: parent.width - width + 3
                        y: parent.height - height + 3
                        color: art.cardColor
                        Symbol { anchors.centerIn: parent; name: "gearshape.circle.fill"; size: 15; color: Theme.colors.accent }
                    }
                }
            }
        }
    }
    Component {
        id: settingsRow
        Column {
            spacing: 13
            Rectangle {
                width: 240
                height: 44
                radius: 12
                color: Theme.colors.inkAt(0.06)
                Row {
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 7
                    Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 8; height: 8; radius: 4; color: Theme.colors.success }
                    PlainText { text: "Corvane"; font.pixelSize: 14; font.weight: Font.DemiBold; color: Theme.colors.primary }
                }
                // A switch drawn as the desktop has it for Corvane; it cannot be changed here.
                Rectangle {
                    objectName: "illustrationSwitch"
                    readonly property bool on: art.picture.switchOn
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: 30; height: 18; radius: 9
                    color: on ? Theme.colors.accent : Theme.colors.inkAt(0.15)
                    Rectangle {
                        x: parent.on ? parent.width - width - 2 : 2
                        anchors.verticalCenter: parent.verticalCenter
                        width: 14; height: 14; radius: 7
                        color: Theme.colors.onAccent
                    }
                }
            }
            PlainText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: art.picture.accessibilityPath
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Theme.colors.secondary
            }
        }
    }
}
