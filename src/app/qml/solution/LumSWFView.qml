pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QOR

// The movie viewer's view: an empty picture area whose bounds on the screen the movie layer takes.
// The layer lies above everything, pop-ups included, and takes no input.
PictureViewerView {
    id: view
    objectName: "movieViewer"
    readonly property LumSWF movie: view.viewer as LumSWF

    function placeLayer() {
        if (!view.movie)
            return
        const area = view.pictureArea
        // The area's untransformed bounds in the window. In full screen the viewer fills the window
        // from its corner: the pop-up may still be growing into place, and its way there is not
        // where the movie belongs.
        const p = view.full ? area.parent.mapToItem(view, area.x, area.y)
                            : area.parent.mapToItem(null, area.x, area.y)
        view.movie.setAreaBounds(Qt.rect(p.x, p.y, area.width, area.height))
    }

    Connections {
        target: view.viewer
        function onBoundsRequested() { placing.restart() }
    }
    Connections {
        target: view.pictureArea
        function onWidthChanged() { placing.restart() }
        function onHeightChanged() { placing.restart() }
    }
    // Placed once the event loop has run, after the layout has settled.
    Timer {
        id: placing
        interval: 0
        onTriggered: view.placeLayer()
    }
    Component.onCompleted: placing.restart()

    Item {
        id: layer
        objectName: "movieLayer"
        readonly property PanelSWF panel: view.movie ? view.movie.layer : null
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
