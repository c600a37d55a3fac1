pragma ComponentBehavior: Bound
import QtQuick
import QOR

// How far a finger pulls a list down from its top. The list's own overshoot is damped by the
// toolkit to a part of the drag, which made a refresh take a long pull; the pull is the finger's
// own travel since it pressed on a list that lay at its top. Laid over the list and watching
// without a grab, so the rows and the flick below get every press as before.
Item {
    id: tracker
    required property Flickable list
    // A natural pull of a finger, in points (dp): a short drag that starts a scroll does not reload.
    readonly property real threshold: 100
    readonly property alias pulled: finger.pulled
    // The finger let go past the threshold.
    signal pulledEnough()

    anchors.fill: list
    z: 1

    PointHandler {
        id: finger
        property bool fromTop: false
        property real pulled: 0
        onActiveChanged: {
            if (active) {
                fromTop = tracker.list.atYBeginning
                pulled = 0
                return
            }
            const distance = pulled
            pulled = 0
            if (fromTop && distance > tracker.threshold)
                tracker.pulledEnough()
        }
        onPointChanged: {
            if (active && fromTop)
                pulled = Math.max(0, point.scenePosition.y - point.scenePressPosition.y)
        }
    }
}
