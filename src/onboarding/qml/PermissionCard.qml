import QtQuick
import QtQuick.Layouts
import Corvane.Ui

// One permission of an onboarding page: icon, title (with the optional
// badge), detail, and its status button.
Rectangle {
    id: card

    required property var card
    property string optionalText
    property string buttonName
    signal requested()

    implicitHeight: row.implicitHeight + 22
    radius: 13
    color: Theme.colors.inkAt(0.035)
    border.width: 1
    border.color: Theme.colors.inkAt(0.06)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 11
        spacing: 13
        Rectangle {
            width: 38; height: 38; radius: 10
            color: Theme.colors.accentAt(0.1)
            Symbol { anchors.centerIn: parent; name: card.card.symbol; size: 16; color: Theme.colors.accent }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            RowLayout {
                spacing: 7
                PlainText { text: card.card.title; font.pixelSize: 14; font.weight: Font.DemiBold; color: Theme.colors.primary }
                Rectangle {
                    visible: card.card.optional
                    implicitWidth: badge.implicitWidth + 12
                    implicitHeight: badge.implicitHeight + 6
                    radius: height / 2
                    color: Theme.colors.inkAt(0.1)
                    PlainText {
                        id: badge
                        anchors.centerIn: parent
                        text: card.optionalText
                        font.pixelSize: 9
                        font.weight: Font.Bold
                        font.letterSpacing: 0.7
                        color: Theme.colors.secondary
                    }
                }
            }
            PlainText {
                objectName: "permissionDetail"
                Layout.fillWidth: true
                text: card.card.detail
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: Theme.colors.secondary
            }
        }
        RowButton {
            objectName: card.buttonName
            visible: card.card.hasButton
            enabled: card.card.enabled
            Layout.minimumWidth: 116
            Accessible.name: card.card.statusText
            onClicked: if (card.card.clickable) card.requested()
            background: Rectangle { radius: 6; color: Theme.colors.inkAt(0.06); border.width: 1; border.color: Theme.colors.inkAt(0.1) }
            contentItem: Item {
                implicitWidth: Math.max(116, status.implicitWidth + 16)
                implicitHeight: 22
                Spinner { anchors.centerIn: parent; visible: card.card.inProgress; size: 12 }
                Row {
                    id: status
                    visible: !card.card.inProgress
                    anchors.centerIn: parent
                    spacing: 5
                    readonly property color tint: card.card.statusTint === "green" ? Theme.colors.success : Theme.colors.accent
                    Symbol { anchors.verticalCenter: parent.verticalCenter; name: card.card.statusSymbol; size: 11; color: status.tint }
                    PlainText { text: card.card.statusText; font.pixelSize: 11; font.weight: Font.DemiBold; color: status.tint }
                }
            }
        }
    }
}
