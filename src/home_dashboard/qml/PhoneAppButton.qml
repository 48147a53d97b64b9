import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Corvane.Ui
import Corvane.HomeDashboard

// The "Get the phone app" button: toggles its popover with the companion app
// panel; gone for good once the user hides it there.
T.AbstractButton {
    id: button
    objectName: "phoneAppButton"

    visible: !buttonModel.hidden
    hoverEnabled: true
    padding: 0
    implicitWidth: target.implicitWidth
    implicitHeight: target.implicitHeight
    text: buttonModel.title
    Accessible.name: buttonModel.title
    Accessible.onPressAction: if (button.enabled) button.clicked()
    ToolTip.visible: hovered
    ToolTip.text: buttonModel.help
    ToolTip.delay: 600
    onClicked: buttonModel.toggle()

    PhoneAppButtonModel { id: buttonModel }

    contentItem: HoverTarget {
        id: target
        pressed: button.pressed
        hovered: button.hovered
        Row {
            spacing: 4
            Symbol {
                name: "iphone"
                size: Theme.callout
                color: Theme.colors.primary
                anchors.verticalCenter: parent.verticalCenter
            }
            PlainText {
                text: button.text
                font.pixelSize: Theme.callout
                color: Theme.colors.primary
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    Popover {
        objectName: "phoneAppPopover"
        padding: 0
        topPadding: arrowSize
        visible: buttonModel.showing
        // Kept inside the window: the button sits at its trailing edge.
        margins: 8
        onClosed: buttonModel.showing = false
        contentItem: PhoneAppPanel {
            objectName: "phoneAppPopoverPanel"
            offersHide: true
            onHideRequested: buttonModel.hide()
        }
    }
}
