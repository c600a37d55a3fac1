pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QOR

// The solution screen's view. The controller (ScreenSolutionController) decides; this view shows
// the viewer it names, the bottom bar, the header's buttons and the advertisement pop-up, and
// reports the navigator's transitions and the user's presses.
QORScreen {
    id: screen
    objectName: "ScreenSolution"
    readonly property ScreenSolutionController controller: ScreenSolutionController
    readonly property color publisherColor: QORTheme.brand
    property Item adView: null
    title: controller.title

    // The header's back button and the device's back key run the back handling.
    function back() { controller.back() }

    // The title, left-aligned and wrapped over as many lines as it takes; the header grows with it.
    header.wrapTitle: true
    Row {
        id: headerButtons
        parent: screen.header.rightRow
        ToolButton {
            objectName: "commentButton"
            visible: Server.STATUS_COMMENT && screen.controller.commentVisible
            width: QORTheme.minTouchSize
            height: QORTheme.minTouchSize
            contentItem: QORIcon { name: "comment"; color: screen.publisherColor }
            onClicked: screen.controller.comment()
        }
        ToolButton {
            objectName: "shareButton"
            visible: Server.STATUS_SHARE && screen.controller.shareVisible
            width: QORTheme.minTouchSize
            height: QORTheme.minTouchSize
            contentItem: QORIcon { name: "share"; color: screen.publisherColor }
            onClicked: screen.controller.share()
        }
    }

    function deviceBack() { screen.back() }
    // The drawn lesson's keys; Escape outside its full screen stays the back key.
    function contentKey(key: int, modifiers: int): bool {
        const lesson = screen.controller.viewerKind === "tamiro" ? screen.controller.lesson : null
        return lesson !== null && lesson.panel !== null && lesson.panel.handleKey(key, modifiers)
    }

    // A screen pushed above this one covers it; coming back down to it keeps what it shows.
    property bool covered: false

    // The navigator's transition events of this screen; the data is read on each opening.
    StackView.onActivating: {
        if (!screen.covered) {
            screen.controller.setData(screen.screenData)
            screen.controller.openingStarted()
        }
        screen.covered = false
        screen.forceActiveFocus()
    }
    StackView.onActivated: screen.controller.openingFinished()
    StackView.onDeactivating: {
        // Still in the stack beneath the screen that comes on top: covered, not closed.
        if (StackView.view && StackView.index >= 0 && StackView.index < StackView.view.depth - 1) {
            screen.covered = true
            return
        }
        screen.controller.closingStarted()
    }
    StackView.onRemoved: {
        screen.covered = false
        screen.controller.closingStarted()
    }

    Connections {
        target: screen.controller
        function onComplete() { screen.close() }
        function onOpenComment(id: string) { screen.screenEvent("OPEN_COMMENT", id) }
        function onAdChanged() {
            if (screen.adView) {
                const old = screen.adView
                screen.adView = null
                QOROverlays.hidePopUp(old, true)
            }
            if (screen.controller.ad) {
                const component = Qt.createComponent("../solution/PanelADSView.qml")
                screen.adView = component.createObject(null, { panel: screen.controller.ad, stage: screen.Window.window ? screen.Window.window.contentItem : null })
                QOROverlays.showPopUp(screen.adView, true, false)
            }
        }
    }

    // A tablet turned on its side has room for the questions beside the solution: they stay in
    // view and a tap opens one as the bar's buttons do. Phones and upright tablets keep the
    // solution on the whole width, where a side list would shrink the lesson too far.
    readonly property bool sideBySide: width >= 1024 && width > height && controller.questionNames.length > 1
    ListView {
        id: sideList
        objectName: "sideQuestionList"
        visible: screen.sideBySide
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: visible ? Math.round(Math.min(screen.width * 0.35, 480)) : 0
        clip: true
        model: screen.controller.questionNames
        currentIndex: screen.controller.index
        delegate: ItemDelegate {
            id: sideRow
            required property string modelData
            required property int index
            objectName: "sideQuestion"
            width: sideList.width
            padding: QORTheme.VAL_SPACE_1
            highlighted: ListView.isCurrentItem
            onClicked: screen.controller.openQuestion(sideRow.index)
            contentItem: Item {
                implicitHeight: Math.max(sideLabel.implicitHeight, QORTheme.minTouchSize)
                Label {
                    id: sideLabel
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: sideRow.modelData
                    wrapMode: Text.Wrap
                    font.bold: sideRow.highlighted
                    color: sideRow.highlighted ? screen.publisherColor : QORTheme.black
                }
            }
        }
    }
    Rectangle {
        id: sideRule
        visible: sideList.visible
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: sideList.right
        width: visible ? 1 : 0
        color: QORTheme.blackLight
        opacity: 0.3
    }

    Item {
        id: viewerArea
        objectName: "viewerArea"
        // Also keeps the viewers' input inside: a zoomed lesson must not take the header's taps.
        clip: true
        anchors.top: parent.top
        anchors.left: sideRule.right
        anchors.right: parent.right
        anchors.bottom: bar.visible ? bar.top : parent.bottom

        // One Repeater of at most one viewer per kind, not a Loader: Qt 6.4's Loader cannot
        // instantiate a bound component.
        Repeater {
            model: screen.controller.viewerKind === "tamiro" ? 1 : 0
            delegate: LumTamiroVideoPlayerView {
                objectName: "lessonViewer"
                anchors.fill: parent
                panel: screen.controller.lesson ? screen.controller.lesson.panel : null
                resume: screen.controller.lesson ? screen.controller.lesson.resume : null
                progress: screen.controller.lesson ? screen.controller.lesson.loader.progress : 0
                loadingText: QORTexts.get("LOADING")
                theme: QORTheme
                popUpHost: QOROverlays
            }
        }
        Repeater {
            model: screen.controller.viewerKind === "native" ? 1 : 0
            delegate: Button {
                id: placeholderButton
                objectName: "videoPlaceholder"
                readonly property NativeVideo video: screen.controller.nativeVideo
                anchors.fill: parent
                flat: true
                background: Item {}
                function report() {
                    const p = placeholderButton.mapToItem(null, 0, 0)
                    video.placeholderResized(Qt.rect(p.x, p.y, width, height))
                }
                onWidthChanged: report()
                onHeightChanged: report()
                Component.onCompleted: report()
                contentItem: Column {
                    spacing: QORTheme.VAL_SPACE_1
                    Item { width: 1; height: (placeholderButton.height - 96 - QORTheme.VAL_SPACE_1 - 24) / 2 }
                    QORIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "play-circle"
                        size: 96
                        color: "#D8737F"
                    }
                    Label {
                        objectName: "videoPlaceholderLabel"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: placeholderButton.video.label
                        font.family: QORTheme.fontFamily
                        font.bold: true
                        font.pixelSize: QORTheme.fontSize(QORTheme.FONT_SIZE_REGULAR)
                        color: QORTheme.black
                    }
                }
                onClicked: video.pressed()
            }
        }
        Repeater {
            model: screen.controller.viewerKind === "swf" ? 1 : 0
            delegate: Item {
                anchors.fill: parent
                LumSWFView { viewer: screen.controller.movieViewer }
            }
        }
        Repeater {
            model: screen.controller.viewerKind === "image" ? 1 : 0
            delegate: Item {
                anchors.fill: parent
                LumImageLoaderView { viewer: screen.controller.imageViewer }
            }
        }
    }

    Row {
        id: bar
        objectName: "solutionBar"
        visible: screen.controller.barShown
        anchors.left: sideRule.right
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: QORTheme.minTouchSize

        Repeater {
            model: [
                { name: "previousButton", icon: "navigate-previous", before: true },
                { name: "nextButton", icon: "navigate-next", before: false }
            ]
            delegate: Button {
                id: stepButton
                required property var modelData
                readonly property bool previous: modelData.before
                objectName: modelData.name
                width: bar.width / 2
                height: bar.height
                flat: true
                padding: QORTheme.VAL_SPACE_1
                // Filled to its edges: the style's insets would leave white strips.
                topInset: 0
                bottomInset: 0
                leftInset: 0
                rightInset: 0
                enabled: previous ? screen.controller.previousEnabled : screen.controller.nextEnabled
                text: previous ? screen.controller.previousLabel : screen.controller.nextLabel
                background: Rectangle {
                    color: screen.publisherColor
                    opacity: stepButton.down ? 0.8 : 1
                }
                contentItem: Row {
                    spacing: QORTheme.VAL_SPACE_0
                    layoutDirection: stepButton.previous ? Qt.LeftToRight : Qt.RightToLeft
                    QORIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: stepButton.modelData.icon
                        color: "white"
                        opacity: stepButton.enabled ? 1 : 0.5
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        width: stepButton.availableWidth - 24 - QORTheme.VAL_SPACE_0
                        text: stepButton.text
                        elide: Text.ElideRight
                        horizontalAlignment: stepButton.previous ? Text.AlignLeft : Text.AlignRight
                        font.family: QORTheme.fontFamily
                        font.bold: true
                        font.pixelSize: QORTheme.fontSize(QORTheme.FONT_SIZE_REGULAR)
                        color: "white"
                        opacity: stepButton.enabled ? 1 : 0.5
                    }
                }
                onClicked: previous ? screen.controller.previous() : screen.controller.next()
            }
        }
    }
}
