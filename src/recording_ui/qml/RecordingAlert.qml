import QtQuick
import Corvane.Ui

// A Alert that is up while `shown` is true (a model's flag); its buttons
// and Escape answer through the model, which then lowers the flag.
Alert {
    id: alert

    property bool shown: false

    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
}
