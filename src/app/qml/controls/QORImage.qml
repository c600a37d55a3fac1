pragma ComponentBehavior: Bound
import QtQuick
import QOR

// An image of the theme by name, shown at its size in points; a scale modifier s shows it 1/s as large.
Image {
    property string name
    property real scaleModifier: 1
    readonly property var texture: QORTheme.getTexture(name, scaleModifier)

    source: texture.source
    width: texture.width
    height: texture.height
    smooth: true
    mipmap: true
}
