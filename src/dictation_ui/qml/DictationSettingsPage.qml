import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Settings
import Corvane.DictationUi

// The Dictation tab of the settings window: dictation, permissions and
// insertion, transcription. Every control writes the session's setting at once.
ColumnLayout {
    id: page

    required property DictationSettingsViewModel model
    readonly property var t: model.texts
    readonly property var session: model.session

    objectName: "dictationSettingsPage"
    Layout.fillWidth: true
    spacing: 18

    SettingsSection {
        header: page.t.dictationSection
        SettingsRow {
            title: page.t.enable
            Toggle {
                objectName: "dictationEnableSwitch"
                checked: page.session.enabled
                enabled: page.model.accountControlsEnabled
                Accessible.name: page.t.enable
                onToggled: page.session.enabled = checked
            }
        }
        SettingsRow {
            title: page.t.style
            DictationSegmentedPicker {
                objectName: "dictationStylePicker"
                namePrefix: "dictationStyle"
                titles: page.model.styleTitles
                currentIndex: page.model.styleIndex
                Accessible.name: page.t.style
                onActivated: index => page.model.styleIndex = index
            }
        }
        SettingsCaption { text: page.t.styleInfo }
        SettingsRow {
            title: page.t.showIdlePill
            Toggle {
                objectName: "dictationIdlePillSwitch"
                checked: page.session.showIdlePill
                Accessible.name: page.t.showIdlePill
                onToggled: page.session.showIdlePill = checked
            }
        }
        SettingsRow {
            title: page.t.doubleTapFn
            Toggle {
                objectName: "dictationDoubleTapSwitch"
                checked: page.session.doubleTapFnEnabled
                Accessible.name: page.t.doubleTapFn
                onToggled: page.session.doubleTapFnEnabled = checked
            }
        }
        SettingsCaption { text: page.t.doubleTapFnInfo }
        SettingsCaption { text: page.t.idlePillInfo }
        SettingsRow {
            title: page.t.sounds
            Toggle {
                objectName: "dictationSoundsSwitch"
                checked: page.session.sounds
                Accessible.name: page.t.sounds
                onToggled: page.session.sounds = checked
            }
        }
        SettingsRow {
            title: page.t.holdToDictate
            DictationSegmentedPicker {
                objectName: "dictationShortcutPicker"
                namePrefix: "dictationShortcut"
                titles: page.model.shortcutTitles
                currentIndex: page.model.shortcutIndex
                Accessible.name: page.t.holdToDictate
                onActivated: index => page.model.shortcutIndex = index
            }
        }
        SettingsCaption { text: page.t.shortcutInfo }
    }

    SettingsSection {
        header: page.t.permissionsSection
        RowLayout {
            objectName: "dictationShortcutStatus"
            spacing: 6
            Symbol { name: page.model.shortcutStatusSymbol; size: Theme.body; color: Theme.colors.secondary }
            PlainText {
                objectName: "dictationShortcutStatusText"
                text: page.model.shortcutStatus
                font.pixelSize: Theme.body
                color: Theme.colors.primary
            }
        }
        PushButton {
            objectName: "dictationSetUpAccess"
            text: page.t.setUpAccess
            enabled: page.model.accountControlsEnabled
            onClicked: page.model.setUpAccess()
        }
        SettingsCaption { text: page.t.linuxHelp }
        Repeater {
            model: page.model.capabilityRows
            delegate: RowLayout {
                id: capability
                required property var modelData
                objectName: modelData.objectName
                Layout.fillWidth: true
                spacing: 8
                Symbol {
                    Layout.alignment: Qt.AlignTop
                    name: capability.modelData.symbol
                    size: Theme.body
                    color: capability.modelData.ready ? Theme.colors.success : Theme.colors.warning
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    PlainText {
                        Layout.fillWidth: true
                        text: capability.modelData.line
                        font.pixelSize: Theme.body
                        color: Theme.colors.primary
                        wrapMode: Text.Wrap
                    }
                    SettingsCaption {
                        visible: text !== ""
                        text: capability.modelData.detail
                    }
                }
            }
        }
        PushButton {
            objectName: "dictationCheckAgain"
            text: page.t.checkAgain
            onClicked: page.model.checkAgain()
        }
        SettingsCaption { text: page.t.permissionsInfo }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            PlainText { text: page.t.lastInsertion; font.pixelSize: Theme.caption; color: Theme.colors.primary }
            TextEdit {
                objectName: "dictationLastInsertion"
                Layout.fillWidth: true
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                horizontalAlignment: TextEdit.AlignRight
                textFormat: TextEdit.PlainText
                text: page.model.lastInsertion
                font.pixelSize: Theme.caption
                color: Theme.colors.secondary
            }
        }
        SettingsCaption { text: page.t.insertionInfo }
    }

    SettingsSection {
        header: page.t.transcriptionSection
        SettingsRow {
            title: page.t.smartFormatting
            Toggle {
                objectName: "dictationSmartFormattingSwitch"
                checked: page.session.smartFormatting
                Accessible.name: page.t.smartFormatting
                onToggled: page.session.smartFormatting = checked
            }
        }
        SettingsCaption { text: page.t.smartFormattingInfo }
        SettingsRow {
            title: page.t.languageHint
            TextField {
                id: languageHint
                objectName: "dictationLanguageHint"
                // Wide enough for its prompt in every language.
                width: Math.max(200, Math.ceil(languagePrompt.advanceWidth) + leftPadding + rightPadding + 2)
                text: page.session.languageHint
                placeholderText: page.t.languageHintPrompt
                placeholderTextColor: Theme.colors.tertiary
                color: Theme.colors.primary
                font.pixelSize: Theme.body
                leftPadding: 8
                rightPadding: 8
                background: Rectangle {
                    radius: 6
                    color: Theme.colors.inkAt(0.06)
                    border.width: 1
                    border.color: parent.activeFocus ? Theme.colors.accent : Theme.colors.separator
                }
                Accessible.name: page.t.languageHint
                onTextEdited: page.session.languageHint = text

                TextMetrics {
                    id: languagePrompt
                    font: languageHint.font
                    text: languageHint.placeholderText
                }
            }
        }
        SettingsCaption { text: page.t.languageInfo }
        PushButton {
            objectName: "dictationReviewConsent"
            visible: page.model.consentButtonVisible
            text: page.t.reviewConsent
            onClicked: page.model.reviewConsent()
        }
    }

    Alert {
        objectName: "dictationConsentAlert"
        title: page.t.consentTitle
        message: page.t.consentMessage
        confirmText: page.t.continue
        cancelText: page.t.cancel
        visible: page.model.consentShown
        onConfirmed: page.model.acceptConsent()
        onCancelled: page.model.dismissConsent()
    }
}
