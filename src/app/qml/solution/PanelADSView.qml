pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtMultimedia
import QOR

// The advertisement panel's view over the whole screen: the video's frames or the cached image,
// kept in proportion; the close button in the top-right corner once the controller allows it.
// `panel` is the PanelADS; it starts when this view is first shown.
Rectangle {
    id: view
    objectName: "panelADS"
    required property PanelADS panel
    // The screen whose size the panel takes, again on every resize.
    property Item stage: parent
    color: "black"
    // A pop-up takes its content's implicit size.
    implicitWidth: stage ? stage.width : 0
    implicitHeight: stage ? stage.height : 0
    width: implicitWidth
    height: implicitHeight

    Component.onCompleted: {
        if (panel.player)
            panel.player.videoOutput = frames
        panel.start()
        if (panel.player)
            panel.player.videoOutput = frames
    }

    Connections {
        target: view.panel
        function onMediaChanged() {
            if (view.panel.player)
                view.panel.player.videoOutput = frames
        }
    }

    VideoOutput {
        id: frames
        objectName: "adFrames"
        anchors.fill: parent
        visible: view.panel.video && view.panel.ready
        fillMode: VideoOutput.PreserveAspectFit
    }

    CachedImage {
        id: image
        objectName: "adImage"
        anchors.fill: parent
        visible: !view.panel.video
        loader: view.panel.image
        fillMode: Image.PreserveAspectFit
        onComplete: view.panel.imageLoaded()
        onIoError: view.panel.imageFailed()
    }

    // Touches that end on the advertisement open the advertiser's link.
    TapHandler {
        enabled: view.panel.hasRedirect
        onTapped: view.panel.touchEnded()
    }

    Button {
        id: closeButton
        objectName: "adClose"
        visible: view.panel.closeButton
        anchors.top: parent.top
        anchors.right: parent.right
        // Clear of a display cut-out: the panel itself covers the whole screen.
        anchors.topMargin: QORTheme.cutout.topZero
        anchors.rightMargin: QORTheme.cutout.rightZero
        width: QORTheme.minTouchSize
        height: QORTheme.minTouchSize
        flat: true
        padding: 0
        background: Rectangle { color: Qt.rgba(0, 0, 0, 0.5) }
        contentItem: QORIcon { name: "close"; color: "white" }
        onClicked: view.panel.closePressed()
    }
}
