import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Settings

// Account: profile, the trash, sign-out and deletion; or a way back to the app when signed out.
ColumnLayout {
    id: tab

    required property SettingsWindowModel model
    readonly property var t: model.texts

    Layout.fillWidth: true
    spacing: 18

    OfflineNotice {
        objectName: "accountOfflineNotice"
        Layout.fillWidth: true
        visible: tab.model.showsOfflineNotice
        offline: tab.model.showsOfflineNotice
        text: tab.t.offlineAccount
    }
    SettingsSection {
        objectName: "profileSection"
        visible: tab.model.hasProfile
        header: tab.t.profile
        SettingsRow {
            title: tab.t.name
            PlainText { objectName: "profileName"; text: tab.model.profileName; font.pixelSize: Theme.body; color: Theme.colors.secondary }
        }
        SettingsRow {
            title: tab.t.email
            TextEdit {
                objectName: "profileEmail"
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                text: tab.model.profileEmail
                font.pixelSize: Theme.body
                color: Theme.colors.secondary
            }
        }
    }
    SettingsSection {
        visible: tab.model.signedIn
        header: tab.t.library
        PushButton { objectName: "openTrashButton"; text: tab.t.openTrash; onClicked: tab.model.openTrash() }
    }
    SettingsSection {
        visible: tab.model.signedIn
        header: tab.t.accountActions
        RowLayout {
            enabled: tab.model.accountActionsEnabled
            spacing: 10
            PushButton { objectName: "signOutButton"; text: tab.t.signOutEllipsis; onClicked: tab.model.askSignOut() }
            PushButton {
                objectName: "deleteAccountButton"
                text: tab.t.deleteAccountEllipsis
                destructive: true
                prominent: true
                onClicked: tab.model.askDeleteAccount()
            }
        }
    }
    SettingsSection {
        objectName: "signedOutSection"
        visible: !tab.model.signedIn
        header: tab.t.account
        PlainText {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: tab.t.signedOutMessage
            font.pixelSize: Theme.body
            color: Theme.colors.primary
        }
        PushButton { objectName: "openCorvaneButton"; text: tab.t.openCorvane; onClicked: tab.model.openCorvane() }
    }
}
