import QtQuick
import QtQuick.Templates as T
import Corvane.Ui

// A context or pull-down menu. Items are PopupMenuItem (and PopupMenuSeparator).
// popup() opens it at the pointer; MenuButton opens it below a label.
T.Menu {
    id: menu

    property ThemeColors colors: Theme.colors

    // The widest item, measured again whenever an item comes, goes or
    // changes its width (an entry can change while the menu is open).
    readonly property real widestItem: {
        let widest = 0
        for (let i = 0; i < count; ++i) {
            const item = itemAt(i)
            if (item)
                widest = Math.max(widest, item.implicitWidth)
        }
        return widest
    }

    padding: 5
    implicitWidth: Math.max(180, widestItem + leftPadding + rightPadding)
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside

    delegate: PopupMenuItem {}

    contentItem: ListView {
        implicitHeight: contentHeight
        model: menu.contentModel
        interactive: false
        clip: true
        currentIndex: menu.currentIndex
    }

    background: Rectangle {
        radius: 8
        color: menu.colors.background
        border.width: 1
        border.color: menu.colors.glassBorder
        SoftShadow {
            z: -1
            anchors.fill: parent
            radius: parent.radius
            blur: 12
            offsetY: 5
            color: menu.colors.glassShadowWide
        }
    }
}
