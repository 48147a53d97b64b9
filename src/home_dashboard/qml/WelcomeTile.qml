import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui

// One capture tile of the welcome page: icon, title and message on the
// accent (prominent), on the card fill (plain) or inside a dashed outline
// (drop target). Half transparent while disabled; a shadow while hovered.
AbstractButton {
    id: tile

    // key, title, message, symbol, prominent, dropTarget.
    required property var entry
    readonly property bool prominent: entry.prominent
    readonly property bool dropTarget: entry.dropTarget

    hoverEnabled: true
    padding: 18
    implicitHeight: Math.max(156, implicitContentHeight + topPadding + bottomPadding)
    opacity: !enabled ? 0.5 : (pressed ? 0.85 : 1)
    Accessible.name: entry.title
    Accessible.onPressAction: if (tile.enabled) tile.clicked()
    LinkPointer {}

    background: Item {
        SoftShadow {
            anchors.fill: parent
            radius: 14
            blur: 10
            offsetY: 4
            color: Theme.colors.blackAt(0.1)
            opacity: tile.hovered ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
        }
        Rectangle {
            anchors.fill: parent
            radius: 14
            visible: !tile.dropTarget
            color: tile.prominent ? Theme.colors.accent : Theme.colors.card
            border.width: tile.prominent ? 0 : 1
            border.color: Theme.colors.inkAt(0.07)
        }
        Canvas {
            id: dashedOutline
            anchors.fill: parent
            visible: tile.dropTarget
            readonly property color stroke: Theme.colors.inkAt(0.22)
            onStrokeChanged: requestPaint()
            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.lineWidth = 1.2
                ctx.strokeStyle = dashedOutline.stroke
                ctx.setLineDash([5, 4])
                ctx.miterLimit = 10
                ctx.beginPath()
                ctx.roundedRect(0.6, 0.6, dashedOutline.width - 1.2, dashedOutline.height - 1.2, 13.4, 13.4)
                ctx.stroke()
            }
        }
    }
    contentItem: ColumnLayout {
        spacing: 0
        Rectangle {
            implicitWidth: 38
            implicitHeight: 38
            radius: 9
            color: tile.prominent ? Theme.colors.inkAt(0) : Theme.colors.accentAt(0.09)
            Rectangle {
                anchors.fill: parent
                radius: 9
                visible: tile.prominent
                color: Theme.colors.onAccent
                opacity: 0.16
            }
            Symbol {
                anchors.centerIn: parent
                name: tile.entry.symbol
                size: 17
                font.weight: Font.Medium
                color: tile.prominent ? Theme.colors.onAccent : Theme.colors.accent
            }
        }
        PlainText {
            Layout.topMargin: 22
            Layout.fillWidth: true
            text: tile.entry.title
            wrapMode: Text.Wrap
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: tile.prominent ? Theme.colors.onAccent : Theme.colors.primary
        }
        PlainText {
            Layout.topMargin: 6
            Layout.fillWidth: true
            text: tile.entry.message
            wrapMode: Text.Wrap
            font.pixelSize: Theme.callout
            color: tile.prominent ? Theme.colors.onAccent : Theme.colors.secondary
            opacity: tile.prominent ? 0.85 : 1
        }
        Item { Layout.fillHeight: true }
    }
}
