import QtQuick
import QtQuick.Templates as T
import Corvane.Ui

T.MenuSeparator {
    id: separator
    topPadding: 4
    bottomPadding: 4
    leftPadding: 8
    rightPadding: 8
    implicitHeight: 9
    contentItem: Rectangle {
        implicitHeight: 1
        color: Theme.colors.separator
    }
}
