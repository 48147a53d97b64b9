import QtQuick
import Corvane.AskAI

// The "askAI" route of the main window: the full Ask AI page over a screen
// model made for the root it is given.
Item {
    id: route
    objectName: "askAIRoute"

    property var root: null
    property AskAIScreenModel screen: null

    onRootChanged: {
        if (root && !screen) {
            screen = AskAIScreens.fullPage(root, route)
        }
    }

    Loader {
        anchors.fill: parent
        active: route.screen !== null
        sourceComponent: Component {
            AskAIView {
                screen: route.screen
            }
        }
    }
}
