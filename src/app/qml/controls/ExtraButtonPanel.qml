pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QOR

// The panel of a question's extra button: white, over the whole safe area, a close button at the
// left of its header; an image for "image", an HTML text for "text", nothing for another type.
Rectangle {
    id: panel
    property string type
    property string content
    signal closed()
    objectName: "extraButtonPanel"
    color: QORTheme.white
    implicitWidth: QORTheme.stageSize.width - QORTheme.cutout.leftZero - QORTheme.cutout.rightZero
    implicitHeight: QORTheme.stageSize.height - QORTheme.cutout.topZero - QORTheme.cutout.bottomZero

    QORHeader {
        id: header
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        title: ""
    }
    ToolButton {
        objectName: "extraPanelClose"
        anchors.left: parent.left
        anchors.verticalCenter: header.verticalCenter
        width: QORTheme.minTouchSize
        height: QORTheme.minTouchSize
        contentItem: QORIcon { name: "close" }
        onClicked: panel.closed()
    }
    Flickable {
        id: imageView
        visible: panel.type === "image"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: height
        clip: true
        Image {
            objectName: "extraImage"
            width: imageView.width
            height: imageView.height
            source: panel.type === "image" ? panel.content : ""
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            smooth: true
        }
    }
    ScrollView {
        visible: panel.type === "text"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        TextArea {
            objectName: "extraText"
            readOnly: true
            textFormat: TextEdit.RichText
            wrapMode: TextEdit.Wrap
            text: panel.type === "text" ? panel.content : ""
            background: null
            padding: QORTheme.VAL_SPACE_2
        }
    }
}
