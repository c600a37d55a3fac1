pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtMultimedia
import QOR

// The desktop's scan view: it covers the window while a scan runs. With a camera it shows the
// camera's picture, whose frames the scanner decodes; without one it asks for an image file.
Rectangle {
    id: view
    objectName: "scanView"
    readonly property QORScanView scanner: QORScanView
    visible: scanner.active
    color: "black"

    // Swallows input meant for the screen below.
    MouseArea { anchors.fill: parent }

    onVisibleChanged: {
        if (!visible) {
            imageDialog.close()
            return
        }
        if (scanner.cameraMode)
            scanner.setPreview(preview)
        else
            imageDialog.open()
    }

    VideoOutput {
        id: preview
        anchors.fill: parent
        visible: view.scanner.cameraMode
        fillMode: VideoOutput.PreserveAspectCrop
    }

    Rectangle {
        id: band
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: heading.implicitHeight + message.implicitHeight + 3 * QORTheme.VAL_SPACE_2
        color: view.scanner.color
        Label {
            id: heading
            anchors.top: parent.top
            anchors.topMargin: QORTheme.VAL_SPACE_2
            anchors.left: parent.left
            anchors.right: parent.right
            horizontalAlignment: Text.AlignHCenter
            text: view.scanner.heading
            font.bold: true
            color: view.scanner.textColor
        }
        Label {
            id: message
            anchors.top: heading.bottom
            anchors.topMargin: QORTheme.VAL_SPACE_2
            anchors.left: parent.left
            anchors.right: parent.right
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: view.scanner.message
            color: view.scanner.textColor
        }
    }

    Button {
        objectName: "scanCancel"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: QORTheme.VAL_SPACE_4
        anchors.horizontalCenter: parent.horizontalCenter
        text: view.scanner.cancelLabel
        font.capitalization: Font.MixedCase
        onClicked: view.scanner.cancelScan()
    }

    FileDialog {
        id: imageDialog
        nameFilters: ["*.png *.jpg *.jpeg *.gif *.bmp *.webp"]
        onAccepted: view.scanner.chooseImage(selectedFile)
        onRejected: view.scanner.cancelScan()
    }
}
