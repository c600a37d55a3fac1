pragma ComponentBehavior: Bound
import QtQuick
import QOR

// The view of ImageLoaderWithCache: the placeholder until the cached file has loaded, then the
// file, scaled into the bounds. The loader is given by the owner (a screen's createImageLoader()).
Item {
    id: cached
    property ImageLoaderWithCache loader: null
    property url placeholder: loader ? loader.placeholder : ""
    property int fillMode: Image.PreserveAspectFit
    // The toolkit's "complete" and "ioError" of the loaded file.
    signal complete()
    signal ioError()

    Image {
        anchors.fill: parent
        visible: cached.loader !== null && cached.loader.showsPlaceholder && image.status !== Image.Ready
        source: cached.placeholder
        fillMode: cached.fillMode
        smooth: true
    }
    Image {
        id: image
        objectName: "cachedImage"
        anchors.fill: parent
        source: cached.loader ? cached.loader.source : ""
        fillMode: cached.fillMode
        asynchronous: true
        // The file under one name may be replaced by a new download.
        cache: false
        smooth: true
        mipmap: true
        onStatusChanged: {
            if (status === Image.Ready)
                cached.complete()
            else if (status === Image.Error)
                cached.ioError()
        }
    }
    Component.onDestruction: if (loader) loader.unload()
}
