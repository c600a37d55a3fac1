pragma ComponentBehavior: Bound
import QtQuick
import QOR

// A flat button of the lesson player's control bar: an icon inside a 14-point margin, on the bar's
// colour, in the accent colour while pressed.
Rectangle {
    id: button

    property string icon
    property QORTheme theme: null
    property color tint: "transparent"
    property alias pressed: area.pressed
    signal clicked

    readonly property int margin: 14
    implicitWidth: 24 + 2 * margin
    implicitHeight: 24 + 2 * margin
    color: area.pressed ? "#D8737F" : "#FAFAFA"

    PlayerIcon {
        anchors.centerIn: parent
        width: 24
        height: 24
        name: button.icon
        theme: button.theme
        tint: button.tint
    }

    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
