import QtQuick
import QtQuick.Controls
import QOR

// The movie viewer's view: an empty picture area whose bounds on the screen the movie layer takes.
// The layer lies above everything, pop-ups included, and takes no input.
PictureViewerView {
    id: view
    objectName: "movieViewer"

    function placeLayer() {
        if (!view.viewer)
            return
        const area = view.pictureArea
        // The area's untransformed bounds in the window.
        const p = area.parent.mapToItem(null, area.x, area.y)
        view.viewer.setAreaBounds(Qt.rect(p.x, p.y, area.width, area.height))
    }

    Connections {
        target: view.viewer
        function onBoundsRequested() { Qt.callLater(view.placeLayer) }
        function onFullScreenChanged() { view.placeOnNextFrame = true }
    }
    // In and out of full screen the view moves into or out of a pop-up, which takes its place
    // only when the window polishes it: the layer follows in the frame after.
    property bool placeOnNextFrame: false
    Connections {
        target: view.Window.window
        enabled: view.placeOnNextFrame
        function onAfterAnimating() {
            view.placeOnNextFrame = false
            view.placeLayer()
        }
    }
    Connections {
        target: view.pictureArea
        function onWidthChanged() { Qt.callLater(view.placeLayer) }
        function onHeightChanged() { Qt.callLater(view.placeLayer) }
    }
    Component.onCompleted: Qt.callLater(view.placeLayer)

    Item {
        id: layer
        objectName: "movieLayer"
        readonly property var panel: view.viewer ? view.viewer.layer : null
        parent: Overlay.overlay
        z: 1000000
        visible: panel !== null && panel.placed && view.visible
        x: panel ? panel.mask.x : 0
        y: panel ? panel.mask.y : 0
        width: panel ? panel.mask.width : 0
        height: panel ? panel.mask.height : 0
        clip: true

        MovieLayerItem {
            objectName: "movieLayerContainer"
            width: layer.panel ? layer.panel.containerSize.width : 0
            height: layer.panel ? layer.panel.containerSize.height : 0
            movie: layer.panel ? layer.panel.movie : null
            movieScale: layer.panel ? layer.panel.movieScale : 1
            movieOffset: layer.panel ? layer.panel.movieOffset : Qt.point(0, 0)
            transform: Matrix4x4 { matrix: layer.panel ? layer.panel.maskedMatrix : Qt.matrix4x4() }
        }
    }
}
