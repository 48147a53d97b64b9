import QtQuick

// Makes its one child (an alert, a sheet, a menu) the first time `shown`
// turns true and keeps it afterwards: popups that most sessions never show
// cost a window nothing when it opens.
Loader {
    property bool shown: false
    default property Component popup

    active: false
    sourceComponent: popup
    onShownChanged: if (shown) active = true
    Component.onCompleted: if (shown) active = true
}
