import QtQuick
import QtQuick.Controls
import QtMultimedia
import QOR
import QOR.Services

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
        ToolButton {
            objectName: "nativeVideoPlay"
            contentItem: QORIcon { name: player.playbackState === MediaPlayer.PlayingState ? "pause" : "play"; color: "white" }
            onClicked: player.playbackState === MediaPlayer.PlayingState ? player.pause() : player.play()
        }
        ToolButton {
            objectName: "nativeVideoFullScreen"
            contentItem: QORIcon { name: view.fullScreen ? "fullscreen-off" : "fullscreen-on"; color: "white" }
            onClicked: view.fullScreen = !view.fullScreen
        }
    }
}
