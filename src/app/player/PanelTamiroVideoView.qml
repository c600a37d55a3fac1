pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QOR

// The lesson player panel: the canvas on its white background area over a black panel, the control
// bar at the bottom and, in full screen, the whole stage. The logic lives in `panel`
// (PanelTamiroVideo); this view lays out what it says and hands it the user's input.
Rectangle {
    id: root

    required property PanelTamiroVideo panel
    // Opens the lesson where it was left; null: always from the start.
    property LessonResume resume: null
    // The overlays that show and hide the panel as a pop-up for full screen.
    property QOROverlays popUpHost: null
    // The theme (QORTheme): icons by name, the small secondary text style of the time label.
    property QORTheme theme: null
    readonly property color timeColor: theme ? theme.secondary : "#475C7A"
    readonly property int timeFontSize: theme ? theme.fontSize(theme.FONT_SIZE_SMALL) : 12
    readonly property string fontFamily: theme ? theme.fontFamily : "Quicksand"

    color: "black"
    clip: true
    // A pop-up host sizes its content from these, and may set width and height itself.
    implicitWidth: panel ? panel.panelSize.width : 0
    implicitHeight: panel ? panel.panelSize.height : 0
    width: implicitWidth
    height: implicitHeight

    property Item formerParent: null
    objectName: "panelView"
    // Wide enough for the step buttons beside the play button; narrower, they join the speed row.
    readonly property bool wide: width >= 480

    Binding {
        target: root.panel
        property: "stageSize"
        value: Qt.size(root.Window.width, root.Window.height)
        when: root.panel !== null && root.Window.window !== null
    }
    Binding {
        target: root.panel
        property: "devicePixelRatio"
        value: Screen.devicePixelRatio
        when: root.panel !== null
    }

    Connections {
        target: root.panel
        function onShowPopUpRequested() {
            root.formerParent = root.parent;
            root.x = 0;
            root.y = 0;
            if (root.popUpHost) {
                // A pop-up adopts only an item without a parent.
                root.parent = null;
                root.popUpHost.showPopUp(root, true, false);
            } else {
                // Without the app's pop-up manager: over everything in the window.
                root.parent = root.Window.contentItem;
                root.z = 1000;
            }
        }
        function onHidePopUpRequested() {
            if (root.popUpHost)
                root.popUpHost.hidePopUp(root, false);
            if (root.formerParent)
                root.parent = root.formerParent;
            // A pop-up hides the content that it gives back.
            root.visible = true;
            root.formerParent = null;
            root.z = 0;
            // A pop-up may have sized the panel itself: follow the panel's size again.
            root.width = Qt.binding(() => root.implicitWidth);
            root.height = Qt.binding(() => root.implicitHeight);
            root.x = 0;
            root.y = 0;
        }
    }

    // Taps in full screen show and hide the control bar; the panel ignores them elsewhere and on
    // the bar itself.
    TapHandler {
        onTapped: (eventPoint) => root.panel.touchChecker(eventPoint.position)
    }

    // The background area: takes the pan and zoom gestures, the canvas follows it.
    Rectangle {
        id: backgroundArea
        objectName: "backgroundArea"
        color: "white"
        transformOrigin: Item.TopLeft
        x: root.panel ? root.panel.canvasPosition.x : 0
        y: root.panel ? root.panel.canvasPosition.y : 0
        width: root.panel ? root.panel.backgroundSize.width : 0
        height: root.panel ? root.panel.backgroundSize.height : 0
        scale: root.panel ? root.panel.backgroundZoom : 1

        readonly property real dpr: Screen.devicePixelRatio
        function centreOf(point) {
            const p = backgroundArea.mapToItem(root, point.x, point.y);
            return Qt.point(p.x * dpr, p.y * dpr);
        }

        PinchHandler {
            id: pinch
            target: null
            property real lastScale: 1
            property real lastRotation: 0
            property point lastCentre
            onActiveChanged: {
                if (active) {
                    lastScale = activeScale;
                    lastRotation = rotation;
                    lastCentre = centroid.scenePosition;
                    root.panel.gestureBegan();
                } else {
                    root.panel.gestureEnded();
                }
            }
            onActiveScaleChanged: step()
            onCentroidChanged: if (active) step()
            function step() {
                if (!active)
                    return;
                const s = activeScale / lastScale;
                const r = rotation - lastRotation;
                const c = centroid.scenePosition;
                const d = backgroundArea.dpr;
                const centre = backgroundArea.centreOf(centroid.position);
                lastScale = activeScale;
                lastRotation = rotation;
                const dx = (c.x - lastCentre.x) * d;
                const dy = (c.y - lastCentre.y) * d;
                lastCentre = c;
                root.panel.onGesture(dx, dy, s, r, centre);
            }
        }

        DragHandler {
            id: drag
            target: null
            property point last
            onActiveChanged: {
                if (active) {
                    last = centroid.scenePosition;
                    root.panel.gestureBegan();
                } else {
                    root.panel.gestureEnded();
                }
            }
            onCentroidChanged: {
                if (!active)
                    return;
                const c = centroid.scenePosition;
                const d = backgroundArea.dpr;
                root.panel.onGesture((c.x - last.x) * d, (c.y - last.y) * d, 1, 0, Qt.point(0, 0));
                last = c;
            }
        }

        // A double tap on the canvas replays the step under way from its start. A single tap,
        // while paused, replays the stroke under the finger (a pan or a pinch is no tap).
        TapHandler {
            onTapped: (eventPoint) => {
                if (tapCount === 1)
                    root.panel.tapCanvas(canvasItem.mapFromItem(backgroundArea, eventPoint.position));
            }
            onDoubleTapped: root.panel.replayStep()
        }

        WheelHandler {
            target: null
            onWheel: (event) => {
                // One notch zooms by a tenth, about the pointer.
                const f = Math.pow(1.1, event.angleDelta.y / 120);
                root.panel.gestureBegan();
                root.panel.onGesture(0, 0, f, 0, backgroundArea.centreOf(Qt.point(event.x, event.y)));
                root.panel.gestureEnded();
            }
        }
    }

    LessonCanvasItem {
        id: canvasItem
        objectName: "canvas"
        canvas: root.panel ? root.panel.canvas : null
        transformOrigin: Item.TopLeft
        x: root.panel ? root.panel.canvasPosition.x : 0
        y: root.panel ? root.panel.canvasPosition.y : 0
        scale: root.panel ? root.panel.canvasScale : 1
        visible: root.panel ? root.panel.canvasVisible : false
        enabled: false
    }

    // A seek that takes a while: the previous picture stays, with the small spinner over it.
    BusyIndicator {
        objectName: "seekSpinner"
        running: visible
        visible: root.panel ? root.panel.seekSpinner && root.panel.canvasVisible : false
        width: 48
        height: 48
        x: backgroundArea.x + (backgroundArea.width * backgroundArea.scale - width) / 2
        y: backgroundArea.y + (backgroundArea.height * backgroundArea.scale - height) / 2
    }

    ResumeNotice {
        resume: root.resume
        theme: root.theme
        maxWidth: root.width - 32
        x: (root.width - width) / 2
        // Near the top of the lesson's picture, kept clear of the control bar.
        y: Math.max(16, Math.min(backgroundArea.y + 16, controlBar.y - height - 16))
    }

    // The control bar.
    Rectangle {
        id: controlBar
        objectName: "controlBar"
        visible: root.panel ? root.panel.controlBarShown : true
        color: "#FAFAFA"
        x: 0
        width: root.width
        height: root.panel ? root.panel.controlBarHeight : 52
        y: root.height - height - (root.panel ? root.panel.barBottomInset : 0)

        // Taps on the bar's free parts must not reach the panel's tap rule through the bar.
        MouseArea {
            anchors.fill: parent
        }

        PlayerButton {
            id: buttonPlayPause
            objectName: "buttonPlayPause"
            x: root.panel ? root.panel.playLeftInset : 0
            height: controlBar.height
            theme: root.theme
            icon: root.panel && root.panel.paused ? "play" : "pause"
            onClicked: root.panel.togglePlayPause()
        }

        PlayerButton {
            id: buttonStepPrevious
            objectName: "buttonStepPrevious"
            visible: root.wide
            x: buttonPlayPause.x + buttonPlayPause.width
            height: controlBar.height
            theme: root.theme
            icon: "step-previous"
            Accessible.name: root.panel ? root.panel.previousStepText : ""
            onClicked: root.panel.previousStep()
        }

        PlayerButton {
            id: buttonStepNext
            objectName: "buttonStepNext"
            visible: root.wide
            x: buttonStepPrevious.x + buttonStepPrevious.width
            height: controlBar.height
            theme: root.theme
            icon: "step-next"
            Accessible.name: root.panel ? root.panel.nextStepText : ""
            onClicked: root.panel.nextStep()
        }

        PlayerButton {
            id: buttonFull
            objectName: "buttonFull"
            x: controlBar.width - width - (root.panel ? root.panel.fullRightInset : 0)
            height: controlBar.height
            theme: root.theme
            icon: root.panel && root.panel.fullScreen ? "fullscreen-on" : "fullscreen-off"
            onClicked: root.panel.toggleFullScreen()
        }

        PlayerButton {
            id: buttonTempo
            objectName: "buttonTempo"
            x: buttonFull.x - width
            height: controlBar.height
            theme: root.theme
            icon: root.panel ? root.panel.tempoIcon : "tempo2"
            onClicked: root.panel.button_openTemp()
        }

        Item {
            id: progressBar
            objectName: "progressBar"
            x: root.wide ? buttonStepNext.x + buttonStepNext.width : buttonPlayPause.x + buttonPlayPause.width
            width: Math.max(0, buttonTempo.x - x)
            height: controlBar.height / 2
            anchors.verticalCenter: parent.verticalCenter
            onWidthChanged: if (root.panel) root.panel.progressBarWidth = width
            Component.onCompleted: if (root.panel) root.panel.progressBarWidth = width

            Rectangle {
                anchors.fill: parent
                color: "#E0E0E0"
            }
            Rectangle {
                id: progressFill
                objectName: "progressFill"
                width: parent.width * (root.panel ? root.panel.progress : 0)
                height: parent.height
                color: "#D8737F"
            }
            // Where each step after the first begins.
            Repeater {
                model: root.panel ? root.panel.stepMarks : []
                Rectangle {
                    required property real modelData
                    objectName: "stepMark"
                    x: Math.round(modelData * progressBar.width) - 1
                    width: 2
                    height: progressBar.height
                    color: "#424242"
                }
            }
            // A touch ends on the bar: seek there, in the bar's own coordinates. The bar is drawn
            // thin; a finger gets a 48-point band around it.
            MouseArea {
                id: barArea
                objectName: "barArea"
                anchors.fill: parent
                anchors.topMargin: -Math.max(0, (48 - parent.height) / 2)
                anchors.bottomMargin: -Math.max(0, (48 - parent.height) / 2)
                // A pointer over the bar shows the preview as well as a finger on it.
                hoverEnabled: true
                onReleased: (mouse) => root.panel.progressOnHit(mouse.x)
            }
        }

        // The lesson at the time under the pointer (hovering) or the finger (dragging), above it.
        Rectangle {
            id: previewBubble
            objectName: "previewBubble"
            readonly property real pointerX: Math.max(0, Math.min(progressBar.width, barArea.mouseX))
            readonly property real time: root.panel ? root.panel.timeOnBar(pointerX) : 0
            visible: root.panel !== null && root.panel.preview !== null && !root.panel.tempoMenuOpen
                     && (barArea.containsMouse || barArea.pressed)
            width: previewPicture.width + 4
            height: previewPicture.height + previewTime.height + 8
            x: Math.max(0, Math.min(controlBar.width - width, progressBar.x + pointerX - width / 2))
            y: -height - 6
            color: "#FAFAFA"
            border.color: "#424242"
            border.width: 1
            radius: 2

            LessonPreviewItem {
                id: previewPicture
                objectName: "previewPicture"
                x: 2
                y: 2
                preview: root.panel ? root.panel.preview : null
                time: previewBubble.time
                width: 192
                height: preview && preview.pictureSize.width > 0
                        ? Math.round(192 * preview.pictureSize.height / preview.pictureSize.width) : 108
            }
            Text {
                id: previewTime
                objectName: "previewTime"
                text: root.panel ? root.panel.clockText(previewBubble.time) : "00:00"
                color: root.theme ? root.theme.black : "#212121"
                font.family: root.fontFamily
                font.pixelSize: root.timeFontSize
                anchors.horizontalCenter: parent.horizontalCenter
                y: previewPicture.y + previewPicture.height + 2
            }
        }

        Text {
            id: labelTime
            objectName: "labelTime"
            text: root.panel ? root.panel.timeText : "00:00"
            // On the fill the secondary colour reads at about 2:1; the theme's black reads there.
            readonly property bool onFill: progressBar.x + progressFill.width > x
            color: onFill ? (root.theme ? root.theme.black : "#212121") : root.timeColor
            font.family: root.fontFamily
            font.pixelSize: root.timeFontSize
            anchors.verticalCenter: parent.verticalCenter
            x: buttonTempo.x - 8 - width
        }

        // The speed menu covers the whole bar while open. Where eight buttons of a finger's width
        // (48 points) do not fit in one row, it takes two rows of four, growing upwards. On a
        // narrow panel the two step buttons lead the row, which then takes two rows of five.
        Rectangle {
            id: tempoMenu
            objectName: "tempoMenu"
            readonly property int count: root.wide ? 8 : 10
            readonly property int columns: root.wide ? (parent.width >= 8 * 48 ? 8 : 4) : 5
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.height * Math.ceil(count / columns)
            visible: root.panel ? root.panel.tempoMenuOpen : false
            color: "#FAFAFA"
            Grid {
                anchors.fill: parent
                columns: tempoMenu.columns
                PlayerButton {
                    objectName: "menuStepPrevious"
                    visible: !root.wide
                    width: tempoMenu.width / tempoMenu.columns
                    height: controlBar.height
                    theme: root.theme
                    icon: "step-previous"
                    Accessible.name: root.panel ? root.panel.previousStepText : ""
                    onClicked: root.panel.previousStep()
                }
                PlayerButton {
                    objectName: "menuStepNext"
                    visible: !root.wide
                    width: tempoMenu.width / tempoMenu.columns
                    height: controlBar.height
                    theme: root.theme
                    icon: "step-next"
                    Accessible.name: root.panel ? root.panel.nextStepText : ""
                    onClicked: root.panel.nextStep()
                }
                Repeater {
                    model: 8
                    PlayerButton {
                        required property int index
                        objectName: "tempoButton" + index
                        width: tempoMenu.width / tempoMenu.columns
                        height: controlBar.height
                        theme: root.theme
                        icon: index < 7 ? "tempo" + index : "close"
                        tint: index < 7 ? "transparent" : "#424242"
                        onClicked: root.panel.button_tempo(index)
                        // The speed that plays now is underlined.
                        Rectangle {
                            objectName: "tempoMark"
                            visible: root.panel !== null && root.panel.tempoIcon === parent.icon
                            anchors.bottom: parent.bottom
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 28
                            height: 3
                            color: root.theme ? root.theme.brand : "#2E7D9A"
                        }
                    }
                }
            }
        }
    }
}
