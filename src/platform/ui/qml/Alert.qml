import QtQuick
import QtQuick.Layouts
import Corvane.Ui

// A modal alert: title, optional message and up to two buttons. The confirm
// button is prominent (red when `destructive`); the cancel button shows only
// when `cancelText` is set. Texts are passed in already localised.
Sheet {
    id: alert

    property string title
    property string message
    property string confirmText
    property string cancelText
    property bool destructive: false

    signal confirmed()
    signal cancelled()

    // Closing without a button (Escape) counts as cancel.
    property bool answered: false
    onAboutToShow: answered = false
    onClosed: if (!answered) cancelled()

    width: 300

    contentItem: ColumnLayout {
        spacing: 10
        PlainText {
            objectName: "alertTitle"
            Layout.fillWidth: true
            text: alert.title
            Accessible.role: Accessible.Heading
            Accessible.name: text
            font.pixelSize: Theme.body
            font.weight: Font.Bold
            color: alert.colors.primary
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        PlainText {
            Layout.fillWidth: true
            visible: alert.message !== ""
            text: alert.message
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font.pixelSize: Theme.subheadline
            color: alert.colors.secondary
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 6
            spacing: 8
            PushButton {
                objectName: "alertCancel"
                Layout.fillWidth: true
                visible: alert.cancelText !== ""
                text: alert.cancelText
                colors: alert.colors
                onClicked: { alert.answered = true; alert.close(); alert.cancelled() }
            }
            PushButton {
                objectName: "alertConfirm"
                Layout.fillWidth: true
                text: alert.confirmText
                prominent: true
                destructive: alert.destructive
                colors: alert.colors
                onClicked: { alert.answered = true; alert.close(); alert.confirmed() }
            }
        }
    }
}
