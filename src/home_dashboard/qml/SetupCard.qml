pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.HomeDashboard

// "Get set up": the four permissions with their state and action, then the
// meeting-detection switch and the dictation shortcut.
HomeCard {
    id: card

    required property HomeWelcomeViewModel model
    readonly property SetupChecklist checklist: model.checklist

    implicitHeight: rows.implicitHeight

    ColumnLayout {
        id: rows
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 14
            Layout.bottomMargin: 6
            PlainText {
                Layout.alignment: Qt.AlignBaseline
                text: card.checklist.title
                font.pixelSize: Theme.headline
                font.weight: Font.DemiBold
                color: Theme.colors.primary
            }
            Item { Layout.fillWidth: true }
            PlainText {
                objectName: "setupProgress"
                Layout.alignment: Qt.AlignBaseline
                text: card.checklist.progressText
                font.pixelSize: Theme.caption
                color: Theme.colors.secondary
            }
        }

        Repeater {
            model: card.checklist.rows
            SetupRow {
                id: permissionRow
                required property var modelData
                Layout.fillWidth: true
                symbol: modelData.symbol
                title: modelData.title
                message: modelData.message

                Spinner {
                    objectName: "progress-" + permissionRow.modelData.key
                    visible: permissionRow.modelData.control === SetupChecklist.Progress
                    size: 14
                }
                PushButton {
                    objectName: "allow-" + permissionRow.modelData.key
                    visible: permissionRow.modelData.control === SetupChecklist.Allow
                             || permissionRow.modelData.control === SetupChecklist.OpenSettings
                    prominent: permissionRow.modelData.control === SetupChecklist.Allow
                    text: permissionRow.modelData.controlText
                    Accessible.name: permissionRow.modelData.controlText
                    onClicked: card.checklist.requestPermission(permissionRow.modelData.permission)
                }
                Row {
                    objectName: "allowed-" + permissionRow.modelData.key
                    visible: permissionRow.modelData.control === SetupChecklist.Allowed
                    spacing: 4
                    Symbol {
                        name: "checkmark.circle.fill"
                        size: Theme.callout
                        color: Theme.colors.success
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    PlainText {
                        text: permissionRow.modelData.controlText
                        font.pixelSize: Theme.callout
                        color: Theme.colors.success
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }

        SetupRow {
            Layout.fillWidth: true
            symbol: "bell"
            title: card.model.texts.detectionTitle
            message: card.model.texts.detectionMessage
            Switch { // no label of its own
                id: detectionSwitch
                objectName: "detectionSwitch"
                checked: card.model.detectionEnabled
                padding: 0
                implicitWidth: 32
                implicitHeight: 18
                Accessible.name: card.model.texts.detectionTitle
                onToggled: card.model.detectionEnabled = checked
                indicator: Rectangle {
                    x: 0
                    y: 0
                    implicitWidth: 32
                    implicitHeight: 18
                    radius: height / 2
                    color: detectionSwitch.checked ? Theme.colors.accent : Theme.colors.inkAt(0.15)
                    Rectangle {
                        width: 14
                        height: 14
                        radius: 7
                        y: 2
                        x: detectionSwitch.checked ? parent.width - width - 2 : 2
                        color: Theme.lightColors.card
                        Behavior on x { NumberAnimation { duration: 120 } }
                    }
                }
                contentItem: Item {}
            }
        }
        SetupRow {
            Layout.fillWidth: true
            symbol: "waveform"
            title: card.model.texts.dictationTitle
            message: card.model.dictationMessage
            extraBottom: 4
            TextLinkButton {
                objectName: "changeShortcut"
                text: card.model.texts.change
                foreground: Theme.colors.accent
                onClicked: card.model.changeDictationShortcut()
            }
        }
    }
}
