import QtQuick

// Shows a card another feature handed to the overlay. `view` is the address
// of a QML file, or a card object whose `source` file is loaded with the
// object as its `card`. The item is made again only when `view` changes, so
// a card that updates itself (a countdown, a running length) stays the same.
// A card with a `hovering` property is told whether the pointer is over the
// overlay.
Loader {
    id: loader

    property var view
    property var shownView
    property bool hovering: false

    function passHovering() {
        if (loader.view && typeof loader.view === "object" && loader.view.hovering !== undefined) {
            loader.view.hovering = loader.hovering
        }
    }

    function show() {
        if (loader.view === loader.shownView) {
            return
        }
        loader.shownView = loader.view
        loader.passHovering()
        if (loader.view && loader.view.source !== undefined) {
            loader.setSource(loader.view.source, { card: loader.view })
        } else {
            loader.source = loader.view ? loader.view : ""
        }
    }

    onViewChanged: show()
    onHoveringChanged: passHovering()
    Component.onCompleted: show()
}
