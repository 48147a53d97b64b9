import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.Ui
import Corvane.RecordingUi

// The sheet that imports one audio file as a note. Everything shown comes
// from `model` (AudioImportViewModel); it measures the file when opened
// and closes itself after a successful import.
Sheet {
    id: sheet

    required property var model
    readonly property var t: model.texts

    objectName: "audioImportSheet"
    padding: 26
    width: 460
    closePolicy: model.canDismiss ? T.Popup.CloseOnEscape : T.Popup.NoAutoClose
    onOpened: model.measure()

    Connections {
        target: sheet.model
        function onDismissRequested() { sheet.close() }
    }

    contentItem: ColumnLayout {
        spacing: 20
        focus: true
        Keys.onReturnPressed: if (sheet.model.importEnabled) sheet.model.requestImport()
        Keys.onEnterPressed: if (sheet.model.importEnabled) sheet.model.requestImport()

        Row {
            spacing: 8
            Symbol { anchors.verticalCenter: parent.verticalCenter; name: "waveform"; size: Theme.title2; color: sheet.colors.accent }
            PlainText {
                text: sheet.t.title
                font.pixelSize: Theme.title2
                font.weight: Font.Bold
                color: sheet.colors.primary
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            PlainText {
                objectName: "audioImportFileName"
                Layout.fillWidth: true
                text: sheet.model.fileName
                font.pixelSize: Theme.headline
                font.weight: Font.DemiBold
                color: sheet.colors.primary
                wrapMode: Text.WrapAnywhere
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            PlainText {
                objectName: "audioImportDetails"
                visible: text !== ""
                text: sheet.model.detailsText
                font.pixelSize: Theme.callout
                color: sheet.colors.secondary
            }
        }
        PlainText {
            Layout.fillWidth: true
            text: sheet.t.message
            font.pixelSize: Theme.body
            color: sheet.colors.secondary
            wrapMode: Text.Wrap
        }
        ColumnLayout {
            objectName: "audioImportProgress"
            Layout.fillWidth: true
            visible: sheet.model.working
            spacing: 6
            Rectangle {
                Layout.fillWidth: true
                visible: sheet.model.progressKind === "fraction"
                implicitHeight: 4
                radius: 2
                color: sheet.colors.inkAt(0.12)
                Rectangle {
                    objectName: "audioImportProgressBar"
                    width: parent.width * sheet.model.progressValue
                    height: parent.height
                    radius: 2
                    color: sheet.colors.accent
                }
            }
            Row {
                spacing: 6
                Spinner {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: sheet.model.progressKind !== "fraction"
                }
                PlainText {
                    objectName: "audioImportProgressLabel"
                    text: sheet.model.progressLabel
                    font.pixelSize: Theme.callout
                    color: sheet.colors.secondary
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            visible: sheet.model.notice !== ""
            spacing: 6
            Symbol { Layout.alignment: Qt.AlignTop; name: "exclamationmark.triangle.fill"; size: Theme.body; color: sheet.colors.destructive }
            PlainText {
                objectName: "audioImportNotice"
                Layout.fillWidth: true
                text: sheet.model.notice
                font.pixelSize: Theme.body
                color: sheet.colors.destructive
                wrapMode: Text.Wrap
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item { Layout.fillWidth: true }
            PushButton {
                objectName: "audioImportCancel"
                text: sheet.t.cancel
                enabled: sheet.model.cancelEnabled
                colors: sheet.colors
                onClicked: sheet.model.cancel()
            }
            PushButton {
                objectName: "audioImportButton"
                text: sheet.t.import
                prominent: true
                enabled: sheet.model.importEnabled
                colors: sheet.colors
                onClicked: sheet.model.requestImport()
            }
        }
    }


    RecordingAlert {
        objectName: "audioImportConsentAlert"
        shown: sheet.model.consentShown
        title: sheet.t.consentTitle
        message: sheet.t.consentMessage
        cancelText: sheet.t.cancel
        confirmText: sheet.t.continue
        onConfirmed: sheet.model.acceptConsent()
        onCancelled: sheet.model.dismissConsent()
    }
}
