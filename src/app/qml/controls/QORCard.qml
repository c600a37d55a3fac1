pragma ComponentBehavior: Bound
import QtQuick
import QOR

// The white rounded panel with its soft shadow ("bg-container"). Its children go into the content
// area, far enough inside the white that a square-cornered child never reaches past the corners.
Item {
    id: card
    default property alias content: inner.data
    // Where the skin draws its white: inside the shadow's margin, with this corner radius.
    readonly property real shadow: 5
    readonly property real radius: 14
    // The smallest inset at which a child's square corner still lies inside the arc.
    readonly property real inset: shadow + Math.ceil(radius * (1 - Math.SQRT1_2))
    // How far the content area lies inside the white, for a child that covers the white itself.
    readonly property real whiteMargin: inset - shadow

    SkinImage { anchors.fill: parent; name: "bg-container" }
    Item {
        id: inner
        objectName: "cardContent"
        anchors.fill: parent
        anchors.margins: card.inset
    }
}
