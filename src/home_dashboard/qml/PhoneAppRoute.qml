import QtQuick
import Corvane.Ui
import Corvane.HomeDashboard

// The "phoneApp" route of the main window: the companion app panel in a
// sheet with Done; closing the sheet ends the route.
Item {
    id: route
    objectName: "phoneAppRoute"

    property var root: null

    onRootChanged: {
        if (root) {
            sheet.open()
        }
    }

    Sheet {
        id: sheet
        objectName: "phoneAppSheet"
        padding: 0
        onClosed: {
            if (route.root) {
                route.root.endSheet("phoneApp")
            }
        }
        contentItem: Column {
            PhoneAppPanel {
                objectName: "phoneAppSheetPanel"
            }
            PushButton {
                objectName: "doneButton"
                anchors.horizontalCenter: parent.horizontalCenter
                prominent: true
                text: doneTexts.texts.done
                Accessible.name: text
                focus: true
                Keys.onReturnPressed: sheet.close()
                Keys.onEnterPressed: sheet.close()
                onClicked: sheet.close()
            }
            Item { width: 1; height: 16 }
        }
        PhoneAppPanelModel { id: doneTexts }
    }
}
