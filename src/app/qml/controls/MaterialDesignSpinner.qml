pragma ComponentBehavior: Bound
import QtQuick
import QOR

// The circular loading indicator. While on the stage the whole control turns once every 1.8 s and
// the visible sector swings between 0.1 and 0.775 of the ring, its mask turning a full turn while
// shrinking and half a turn while growing. Off the stage everything goes back to the start.
Item {
    id: spinner
    property color color: "#FFFFFF"
    property alias value: ring.value
    readonly property real maskRotation: ring.maskRotation
    readonly property bool running: visible && Window.window !== null && Window.window.visible

    readonly property int step: 1800
    readonly property real smallest: 0.1
    readonly property real largest: 0.775

    implicitWidth: ring.diameter
    implicitHeight: ring.diameter

    SpinnerRing {
        id: ring
        anchors.fill: parent
        color: spinner.color
    }

    NumberAnimation {
        id: turning
        target: spinner
        property: "rotation"
        from: 0
        to: 360
        duration: spinner.step
        loops: Animation.Infinite
    }

    ParallelAnimation {
        id: swing
        property real valueTo: spinner.largest
        property real maskFrom: 0
        property real maskTo: 0
        NumberAnimation { target: ring; property: "value"; to: swing.valueTo; duration: spinner.step; easing.type: Easing.InOutQuad }
        NumberAnimation { target: ring; property: "maskRotation"; from: swing.maskFrom; to: swing.maskTo; duration: spinner.step; easing.type: Easing.InOutQuad }
        onFinished: if (spinner.running) spinner.nextSwing()
    }

    function nextSwing() {
        const shrinking = ring.value > smallest
        swing.valueTo = shrinking ? smallest : largest
        swing.maskFrom = ring.maskRotation
        swing.maskTo = ring.maskRotation + (shrinking ? 360 : 180)
        swing.start()
    }

    function reset() {
        turning.stop()
        swing.stop()
        ring.value = smallest
        ring.maskRotation = 0
        rotation = 0
    }

    onRunningChanged: {
        reset()
        if (running) {
            turning.start()
            nextSwing()
        }
    }
    Component.onCompleted: if (running) { turning.start(); nextSwing() }
}
