pragma ComponentBehavior: Bound
import QtQuick
import QOR

// A list row's line under the lesson's name: the share watched, in the publisher's colour, over a
// faint track; nothing for a lesson never watched.
Item {
    id: mark

    // The row's "watched" role: {share, finished}, or an empty map.
    property var watched: ({})
    readonly property real share: watched && watched.share !== undefined ? watched.share : 0

    objectName: "watchLine"
    implicitHeight: 3
    visible: watched && watched.share !== undefined

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "#E0E0E0"
    }
    Rectangle {
        objectName: "watchLineFill"
        width: parent.width * mark.share
        height: parent.height
        radius: height / 2
        color: QORTheme.brand
    }
}
