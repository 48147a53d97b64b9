import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: window
    objectName: "mainWindow"
    title: "Corvane"
    width: 1180
    height: 760
    minimumWidth: 900
    minimumHeight: 620
    visible: true

    Item {
        id: root
        objectName: "root"
        anchors.fill: parent
    }
}
