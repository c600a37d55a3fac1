pragma ComponentBehavior: Bound
import QtQuick
import QOR

// The image viewer's view: the image at the viewer's address in the picture area.
PictureViewerView {
    id: view
    objectName: "imageViewer"
    readonly property LumImageLoader image: view.viewer as LumImageLoader

    Image {
        objectName: "solutionImage"
        anchors.fill: parent
        source: view.image ? view.image.address : ""
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        smooth: true
        mipmap: true
        function report() {
            if (!view.viewer)
                return
            if (status === Image.Ready)
                view.image.imageLoaded()
            else if (status === Image.Error)
                view.image.imageFailed()
        }
        onStatusChanged: report()
        // An image in the cache may be ready before the status is followed.
        Component.onCompleted: report()
    }
}
