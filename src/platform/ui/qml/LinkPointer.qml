import QtQuick

// The pointing-hand pointer over its parent while enabled; disabled, the pointer stays as it is.
HoverHandler {
    cursorShape: Qt.PointingHandCursor
}
