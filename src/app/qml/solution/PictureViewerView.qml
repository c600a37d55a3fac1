pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QOR

// What the movie and image viewers' views share: on white, clipped, a column of the picture area
// (which takes the pan and zoom gestures) and the "TAM EKRAN" / "KAPAT" button; full screen as a
// modal pop-up over the whole window. `viewer` is the PictureViewer; `picture` what the area shows.
Rectangle {
    id: root
    required property PictureViewer viewer
    default property alias picture: area.data
    readonly property Item pictureArea: area
    property Item formerParent: null
    readonly property bool full: viewer !== null && viewer.fullScreen
    // The zero form: where there is no cut-out the plain inset is not a number.
    readonly property real bottomInset: full ? QORTheme.cutout.bottomZero : 0

    color: "white"
    clip: true
    // In full screen a pop-up, which takes its content's implicit size.
    implicitWidth: full ? QORTheme.stageSize.width : 0
    implicitHeight: full ? QORTheme.stageSize.height : 0
    width: full ? implicitWidth : (parent ? parent.width : 0)
    height: full ? implicitHeight : (parent ? parent.height : 0)

    // The pop-up sizes its content and hides it when it lets it go: back in its place the viewer
    // takes its own size again and shows.
    function takePlace() {
        root.width = Qt.binding(() => root.full ? root.implicitWidth : (root.parent ? root.parent.width : 0))
        root.height = Qt.binding(() => root.full ? root.implicitHeight : (root.parent ? root.parent.height : 0))
        root.visible = true
    }

    Connections {
        target: root.viewer
        function onShowPopUpRequested() {
            root.formerParent = root.parent
            // Out of its place first: the pop-up takes only an item without a parent.
            root.parent = null
            root.x = 0
            root.y = 0
            QOROverlays.showPopUp(root, true, false)
        }
        function onHidePopUpRequested() {
            QOROverlays.hidePopUp(root, false)
            if (root.formerParent) {
                root.parent = root.formerParent
            }
            root.formerParent = null
            root.x = 0
            root.y = 0
            root.takePlace()
        }
    }
    Component.onDestruction: if (formerParent) QOROverlays.hidePopUp(root, false)

    Item {
        id: column
        anchors.fill: parent
        anchors.bottomMargin: root.bottomInset

        Item {
            id: area
            objectName: "pictureArea"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: fullButton.top
            transform: Matrix4x4 { matrix: root.viewer ? root.viewer.matrix : Qt.matrix4x4() }
        }

        // Pan with one finger (or the mouse), zoom with two (or the wheel).
        Item {
            id: gestures
            anchors.fill: area
            readonly property real ratio: Screen.devicePixelRatio
            property point lastTranslation
            property real lastScale: 1
            property real lastRotation: 0

            DragHandler {
                target: null
                onActiveChanged: gestures.lastTranslation = Qt.point(0, 0)
                onTranslationChanged: {
                    const dx = translation.x - gestures.lastTranslation.x
                    const dy = translation.y - gestures.lastTranslation.y
                    gestures.lastTranslation = translation
                    root.viewer.gestureStep(dx * gestures.ratio, dy * gestures.ratio, 1, 0, Qt.point(0, 0))
                }
            }
            PinchHandler {
                target: null
                onActiveChanged: { gestures.lastScale = 1; gestures.lastRotation = 0 }
                onActiveScaleChanged: {
                    const step = activeScale / gestures.lastScale
                    gestures.lastScale = activeScale
                    root.viewer.gestureStep(0, 0, step, 0, Qt.point(centroid.position.x * gestures.ratio,
                                                                     centroid.position.y * gestures.ratio))
                }
            }
            WheelHandler {
                target: null
                onWheel: (event) => {
                    const step = event.angleDelta.y > 0 ? 1.1 : 1 / 1.1
                    root.viewer.gestureStep(0, 0, step, 0, Qt.point(point.position.x * gestures.ratio,
                                                                     point.position.y * gestures.ratio))
                }
            }
        }

        Button {
            id: fullButton
            objectName: "fullScreenButton"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: QORTheme.minTouchSize
            flat: true
            // Filled to its edges: the style's insets would leave white strips.
            topInset: 0
            bottomInset: 0
            leftInset: 0
            rightInset: 0
            text: root.viewer ? root.viewer.buttonLabel : ""
            font.bold: true
            font.capitalization: Font.MixedCase
            background: Rectangle { color: fullButton.down ? "#D6D6D6" : "#EEEEEE" }
            contentItem: Label {
                text: fullButton.text
                font.bold: true
                font.family: QORTheme.fontFamily
                font.pixelSize: QORTheme.fontSize(QORTheme.FONT_SIZE_REGULAR)
                color: QORTheme.black
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: root.viewer.toggleFullScreen()
        }
    }
}
