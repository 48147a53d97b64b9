pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Sync

// Status symbol, title, explanation, progress, the account and stage lines
// and the one action of the current state.
ColumnLayout {
    id: panel

    required property SyncScreenModel screen
    property bool animated: true
    readonly property color accent: Theme.colors.accent

    function tinted(opacity) { return Qt.rgba(accent.r, accent.g, accent.b, opacity) }

    spacing: 0

    Rectangle {
        Layout.leftMargin: 24
        Layout.topMargin: 40
        Layout.preferredWidth: 54
        Layout.preferredHeight: 54
        radius: 16
        color: panel.tinted(0.08)
        Accessible.ignored: true
        Symbol {
            anchors.centerIn: parent
            name: panel.screen.statusSymbol
            size: 24
            font.weight: Font.Medium
            color: panel.accent
        }
    }

    PlainText {
        objectName: "syncTitle"
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        Layout.topMargin: 23
        text: panel.screen.title
        font.pixelSize: 27
        font.weight: Font.DemiBold
        font.letterSpacing: -0.6
        wrapMode: Text.Wrap
        color: Theme.colors.primary
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    PlainText {
        objectName: "syncDetail"
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        Layout.topMargin: 12
        text: panel.screen.detail
        font.pixelSize: 14
        lineHeight: 1.3
        wrapMode: Text.Wrap
        color: Theme.colors.secondary
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        Layout.topMargin: 29
        spacing: 11

        RowLayout {
            Layout.fillWidth: true
            PlainText {
                objectName: "syncProgressLine"
                text: panel.screen.progressLine
                font.pixelSize: 12
                color: Theme.colors.secondary
            }
            Item { Layout.fillWidth: true }
            PlainText {
                objectName: "syncPercent"
                visible: text.length > 0
                text: panel.screen.percentText
                font.pixelSize: 12
                color: Theme.colors.secondary
            }
        }

        SyncProgressBar {
            objectName: "syncProgressBar"
            Layout.fillWidth: true
            value: panel.screen.progressValue
            indeterminate: panel.screen.indeterminate
            tint: panel.accent
            track: panel.tinted(0.12)
            Accessible.name: panel.screen.progressAccessibleName
        }
    }

    ColumnLayout {
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        Layout.topMargin: 27
        spacing: 16

        RowLayout {
            objectName: "syncAccountLine"
            spacing: 8
            Symbol { name: panel.screen.accountSymbol; size: 13; color: Theme.colors.secondary }
            PlainText { text: panel.screen.accountText; font.pixelSize: 13; color: Theme.colors.secondary }
        }
        RowLayout {
            objectName: "syncStageLine"
            spacing: 8
            readonly property color ink: panel.screen.stageIsPrimary ? Theme.colors.primary : Theme.colors.secondary
            Symbol { name: panel.screen.stageSymbol; size: 13; color: parent.ink }
            PlainText { objectName: "syncStageText"; text: panel.screen.stageText; font.pixelSize: 13; color: parent.ink }
        }
    }

    Item {
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        Layout.topMargin: 30
        Layout.bottomMargin: 40
        implicitHeight: Math.max(hint.implicitHeight, button.implicitHeight)

        PlainText {
            id: hint
            objectName: "syncHint"
            visible: panel.screen.action === SyncScreenModel.Hint
            width: parent.width
            text: panel.screen.actionText
            font.pixelSize: 12
            wrapMode: Text.Wrap
            color: Theme.colors.secondary
        }
        PushButton {
            id: button
            objectName: panel.screen.actionIdentifier.length > 0 ? panel.screen.actionIdentifier : "syncActionButton"
            visible: panel.screen.action !== SyncScreenModel.Hint
            prominent: true
            topPadding: 8
            bottomPadding: 8
            leftPadding: 20
            rightPadding: 20
            text: panel.screen.actionText
            onClicked: panel.screen.triggerAction()
        }
        Shortcut {
            sequences: ["Return", "Enter"]
            enabled: panel.screen.action !== SyncScreenModel.Hint
            onActivated: panel.screen.triggerAction()
        }
    }
}
