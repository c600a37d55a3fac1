pragma ComponentBehavior: Bound
import QtQuick

// A plain square of one colour and opacity, used as a stretchable skin or background; by default an
// opaque black 10 x 10 square.
Rectangle {
    property real side: 10
    color: "#000000"
    opacity: 1
    width: side
    height: side
}
