import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Settings

// Support: links to the web site, the community and support, the legal pages, the version.
ColumnLayout {
    id: tab

    required property SettingsWindowModel model
    readonly property var t: model.texts

    Layout.fillWidth: true
    spacing: 18

    component LinkRow: RowButton {
        id: linkRow
        required property var modelData
        Layout.fillWidth: true
        cornerRadius: 6
        Accessible.name: modelData.title
        Accessible.role: Accessible.Link
        onClicked: tab.model.openLink(modelData.url)
        LinkPointer {}
        background: Item {}
        contentItem: RowLayout {
            PlainText {
                Layout.fillWidth: true
                topPadding: 4
                bottomPadding: 4
                text: linkRow.modelData.title
                font.pixelSize: Theme.body
                color: Theme.colors.accent
            }
            Symbol { name: "arrow.up.right"; size: Theme.caption; color: Theme.colors.secondary }
        }
    }

    SettingsSection {
        objectName: "supportSection"
        header: tab.t.support
        Repeater { model: tab.model.supportLinks; delegate: LinkRow {} }
    }
    SettingsSection {
        header: tab.t.legal
        Repeater { model: tab.model.legalLinks; delegate: LinkRow {} }
    }
    SettingsSection {
        header: tab.t.about
        SettingsRow {
            title: tab.t.aboutAppName
            PlainText { objectName: "versionText"; text: tab.model.versionText; font.pixelSize: Theme.body; color: Theme.colors.secondary }
        }
        SettingsRow {
            title: tab.t.build
            PlainText { objectName: "buildText"; text: tab.model.buildText; font.pixelSize: Theme.body; color: Theme.colors.secondary }
        }
    }
}
