pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QOR

// The flat button at the foot of the lists: "bg-line-up" stretched from its centre when up, a plain
// 0xE0E0E0 field when down, the label bold in "regular".
Button {
    id: button
    readonly property var labelFormat: QORTheme.createTextFormat(QORTheme.black, QORTheme.FONT_SIZE_REGULAR, Text.AlignHCenter, Text.AlignVCenter, true)

    flat: true
    implicitHeight: QORTheme.minTouchSize
    padding: 0
    font: labelFormat.font

    background: Item {
        implicitWidth: QORTheme.minTouchSize
        implicitHeight: QORTheme.minTouchSize
        SkinImage {
            anchors.fill: parent
            visible: !button.down
            name: "bg-line-up"
        }
        Rectangle {
            anchors.fill: parent
            visible: button.down
            color: QORTheme.whiteDark
        }
    }
    contentItem: Label {
        text: button.text
        font: button.labelFormat.font
        color: button.enabled ? button.labelFormat.color : QORTheme.blackDisabled
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
