pragma ComponentBehavior: Bound
import QtQuick
import QOR

// The pull view's spinner: a ring of 60 frames. While pulled, the frame follows the pull ratio;
// while a load runs, it plays at 60 frames per second.
Item {
    id: pull
    property real ratio: 0
    property bool playing: false
    property color color: "#616161"
    readonly property int frames: 60
    // Played frame while loading; pulled frame: round(ratio x frames) modulo frames.
    property int frame
    readonly property int pulledFrame: ((Math.round(ratio * frames) % frames) + frames) % frames

    implicitWidth: 32
    implicitHeight: 32

    SpinnerRing {
        anchors.fill: parent
        color: pull.color
        value: 0.75
        rotation: (pull.playing ? pull.frame : pull.pulledFrame) * 360 / pull.frames
    }
    NumberAnimation on frame {
        running: pull.playing
        from: 0
        to: pull.frames - 1
        duration: 1000
        loops: Animation.Infinite
    }
}
