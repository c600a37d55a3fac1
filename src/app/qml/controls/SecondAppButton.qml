pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QOR

// The second-app button of the entry screens: the publisher colour edge to edge, its label bold in
// the theme's white like every label on a coloured button.
Button {
    id: button
    property color fill: QORTheme.brand
    implicitHeight: Math.max(label.implicitHeight + 2 * QORTheme.VAL_SPACE_1, QORTheme.minTouchSize)
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    font.bold: true
    font.capitalization: Font.MixedCase
    background: Rectangle { color: button.fill; opacity: button.down ? 0.8 : 1 }
    contentItem: Label {
        id: label
        text: button.text
        font: button.font
        color: QORTheme.white
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
    }
}
