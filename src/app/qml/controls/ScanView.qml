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

    // An image without a code: the view stays and asks for another one.
    Connections {
        target: view.scanner
        function onNoticeChanged() {
            if (view.scanner.notice !== "" && !view.scanner.cameraMode)
                imageDialog.open()
        }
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
        // The band reaches under a display cut-out; its texts start below it.
        height: QORTheme.cutout.topZero + heading.implicitHeight + message.implicitHeight + 3 * QORTheme.VAL_SPACE_2
        color: view.scanner.color
        Label {
            id: heading
            anchors.top: parent.top
            anchors.topMargin: QORTheme.cutout.topZero + QORTheme.VAL_SPACE_2
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: QORTheme.cutout.leftZero + QORTheme.VAL_SPACE_2
            anchors.rightMargin: QORTheme.cutout.rightZero + QORTheme.VAL_SPACE_2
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
            anchors.leftMargin: QORTheme.cutout.leftZero + QORTheme.VAL_SPACE_2
            anchors.rightMargin: QORTheme.cutout.rightZero + QORTheme.VAL_SPACE_2
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            objectName: "scanMessage"
            // After an image without a code, what to do now.
            text: view.scanner.notice !== "" ? view.scanner.notice : view.scanner.message
            font.bold: view.scanner.notice !== ""
            color: view.scanner.textColor
        }
    }

    Button {
        objectName: "scanCancel"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: QORTheme.cutout.bottomZero + QORTheme.VAL_SPACE_4
        anchors.horizontalCenter: parent.horizontalCenter
        text: view.scanner.cancelLabel
        font.bold: true
        font.capitalization: Font.MixedCase
        onClicked: view.scanner.cancelScan()
    }

    FileDialog {
        id: imageDialog
        objectName: "scanImageDialog"
        title: "Karekod resmi seçin"
        nameFilters: ["Resimler (*.png *.jpg *.jpeg *.gif *.bmp *.webp)"]
        onAccepted: view.scanner.chooseImage(selectedFile)
        onRejected: view.scanner.cancelScan()
    }
}
