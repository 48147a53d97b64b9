import QtQuick
import QtQuick.Layouts
import Corvane.Ui
import Corvane.HomeDashboard

// The companion phone app panel: the QR code of its store page, the title
// and message, Open App Store and Copy link, and (in the toolbar popover)
// the offer to hide the button for good.
Item {
    id: panel

    property bool offersHide: false
    signal hideRequested()

    implicitWidth: 300
    implicitHeight: rows.implicitHeight

    PhoneAppPanelModel { id: panelModel }

    ColumnLayout {
        id: rows
        width: 300
        spacing: 0

        Rectangle {
            objectName: "qrFrame"
            visible: qr.hasCode
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 18
            implicitWidth: 160 + 16
            implicitHeight: 160 + 16
            radius: 12
            color: Theme.lightColors.card
            border.width: 1
            border.color: Theme.colors.inkAt(0.08)
            QrCodeItem {
                id: qr
                objectName: "qrCode"
                anchors.centerIn: parent
                width: 160
                height: 160
                text: panelModel.storeLink
                Accessible.role: Accessible.Graphic
                Accessible.name: panelModel.texts.qr
            }
        }
        PlainText {
            Layout.topMargin: 14
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: panelModel.texts.title
            font.pixelSize: Theme.headline
            font.weight: Font.DemiBold
            color: Theme.colors.primary
        }
        PlainText {
            Layout.topMargin: 5
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: panelModel.texts.message
            font.pixelSize: Theme.callout
            color: Theme.colors.secondary
        }
        RowLayout {
            Layout.topMargin: 14
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            spacing: 8
            PushButton {
                objectName: "openAppStore"
                Layout.fillWidth: true
                Layout.preferredWidth: 10
                prominent: true
                topPadding: 8
                bottomPadding: 8
                text: panelModel.texts.openAppStore
                Accessible.name: text
                onClicked: panelModel.openAppStore()
            }
            PushButton {
                objectName: "copyLink"
                Layout.fillWidth: true
                Layout.preferredWidth: 10
                topPadding: 8
                bottomPadding: 8
                text: panelModel.copyText
                Accessible.name: text
                onClicked: panelModel.copyLink()
            }
        }
        Rectangle {
            objectName: "hideDivider"
            visible: panel.offersHide
            Layout.topMargin: 14
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.colors.separator
        }
        ColumnLayout {
            visible: panel.offersHide
            Layout.topMargin: 10
            Layout.fillWidth: true
            Layout.bottomMargin: 18
            spacing: 4
            PlainText {
                objectName: "helpHint"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: panelModel.texts.helpHint
                font.pixelSize: Theme.caption
                color: Theme.colors.secondary
            }
            TextLinkButton {
                objectName: "hideButton"
                Layout.alignment: Qt.AlignHCenter
                text: panelModel.texts.hide
                textSize: Theme.caption
                foreground: Theme.colors.accent
                onClicked: panel.hideRequested()
            }
        }
        Item {
            visible: !panel.offersHide
            implicitHeight: 18
        }
    }
}
