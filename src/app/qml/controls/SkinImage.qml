pragma ComponentBehavior: Bound
import QtQuick
import QOR

// A theme image stretched from a 1 x 1 centre slice placed at half the image's width on both axes.
// The slicing works in image pixels, so the image is laid out at pixel size and scaled down to points.
Item {
    id: skin
    property string name
    readonly property var texture: QORTheme.getTexture(name)
    readonly property real pixels: QORTheme.contentScale

    BorderImage {
        id: image
        transformOrigin: Item.TopLeft
        scale: 1 / skin.pixels
        width: skin.width * skin.pixels
        height: skin.height * skin.pixels
        source: skin.texture.source
        readonly property int imageWidth: Math.round(skin.texture.width * skin.pixels)
        readonly property int imageHeight: Math.round(skin.texture.height * skin.pixels)
        readonly property int slice: Math.floor(imageWidth / 2)
        border.left: slice
        border.right: Math.max(0, imageWidth - slice - 1)
        border.top: Math.min(slice, imageHeight - 1)
        border.bottom: Math.max(0, imageHeight - Math.min(slice, imageHeight - 1) - 1)
    }
}
