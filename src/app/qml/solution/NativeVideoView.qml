pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtMultimedia
import QOR

// The desktop's platform video player view: Qt Multimedia's player over the window's content at
// `viewport` (points), or over the whole window in full screen, with its own playback controls.
Rectangle {
    id: view
    objectName: "nativeVideoView"
    property url source
    property bool autoPlay: true
    property bool controls: true
    property rect viewport
    property bool fullScreen: false
    signal enteredFullScreen()
    signal leftFullScreen()

    color: "black"
    x: fullScreen ? 0 : viewport.x
    y: fullScreen ? 0 : viewport.y
    width: fullScreen && parent ? parent.width : viewport.width
    height: fullScreen && parent ? parent.height : viewport.height

    onFullScreenChanged: fullScreen ? enteredFullScreen() : leftFullScreen()
    onSourceChanged: {
        player.source = source
        if (autoPlay)
            player.play()
    }

    MediaPlayer {
        id: player
        objectName: "nativeVideoPlayer"
        videoOutput: output
        audioOutput: AudioOutput {}
    }
    VideoOutput {
        id: output
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectFit
    }

    Row {
        visible: view.controls
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        anchors.margins: 4
        // Over the whole window in full screen: clear of a display cut-out there.
        anchors.bottomMargin: 4 + (view.fullScreen ? QORTheme.cutout.bottomZero : 0)
        anchors.rightMargin: 4 + (view.fullScreen ? QORTheme.cutout.rightZero : 0)
        spacing: 4
        // The controls take no focus: the keys stay with the screen, whose back handling also
        // leaves full screen.
        ToolButton {
            objectName: "nativeVideoPlay"
            focusPolicy: Qt.NoFocus
            contentItem: QORIcon { name: player.playbackState === MediaPlayer.PlayingState ? "pause" : "play"; color: "white" }
            onClicked: player.playbackState === MediaPlayer.PlayingState ? player.pause() : player.play()
        }
        ToolButton {
            objectName: "nativeVideoFullScreen"
            focusPolicy: Qt.NoFocus
            contentItem: QORIcon { name: view.fullScreen ? "fullscreen-on" : "fullscreen-off"; color: "white" }
            onClicked: view.fullScreen = !view.fullScreen
        }
    }
}
