pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QOR
import "ScreenRegistry.js" as ScreenRegistry

// The app's window. Until the first screen is set it shows the start logo; then the drawer container
// with the navigator, inside the cut-out's safe insets, and the overlays above. Navigation is
// decided by QORMain (the main controller), overlays by QOROverlays; this file only carries them out.
ApplicationWindow {
    id: window
    objectName: "mainWindow"
    width: 400
    height: 720
    visible: true
    title: Server.PUBLISHER
    color: QORTheme.whiteLight

    font.family: QORTheme.fontFamily
    font.pixelSize: QORTheme.fontSize(QORTheme.FONT_SIZE_REGULAR)
    font.capitalization: Font.MixedCase
    Material.theme: Material.Light
    Material.primary: QORTheme.brand
    // The style's own accent (focus lines, progress) in the publisher's colour.
    Material.accent: QORTheme.brand
    Material.background: QORTheme.whiteLight
    Material.foreground: QORTheme.black

    // The screens by id, created once when the first screen is set.
    property var screens: ({})
    readonly property var cutout: QORTheme.cutout

    onWidthChanged: QORTheme.setStageSize(width, height)
    onHeightChanged: QORTheme.setStageSize(width, height)
    Component.onCompleted: QORTheme.setStageSize(width, height)

    // The start logo stays from the first frame until the first screen is set, so start-up (the
    // configuration, the permission, the database) shows the publisher rather than an empty window.
    QORImage {
        id: startLogo
        objectName: "startLogo"
        name: "logo"
        visible: QORMain.activeScreen === ""
        anchors.centerIn: parent
        width: parent.width * 0.2
        height: parent.height * 0.2
        fillMode: Image.PreserveAspectFit
    }

    ScreenDrawer {
        id: screenDrawer
        objectName: "screenDrawer"
        visible: QORMain.started
        anchors.fill: parent
        anchors.topMargin: window.cutout.topZero
        anchors.rightMargin: window.cutout.rightZero
        anchors.bottomMargin: window.cutout.bottomZero
        anchors.leftMargin: window.cutout.leftZero
    }

    readonly property alias stack: screenDrawer.navigator

    // The keys go to the screen on top: at start, on every change of screen, and whenever the focus
    // has gone nowhere in particular (a closed pop-up, a tap outside the text fields). Focus inside
    // the screen or inside a pop-up stays where it is.
    function keysToScreen() {
        overlays.keysHolder = window.activeFocusItem ? overlays.holderOf(window.activeFocusItem) : null
        const screen = window.stack.currentItem
        if (!screen)
            return
        for (let p = window.activeFocusItem; p; p = p.parent) {
            if (p === screen || p === Overlay.overlay)
                return
        }
        screen.forceActiveFocus()
    }
    onActiveFocusItemChanged: keysLater.restart()
    // Once the event loop has run, when the focus has settled.
    Timer {
        id: keysLater
        interval: 0
        onTriggered: window.keysToScreen()
    }
    Connections {
        target: window.stack
        function onCurrentItemChanged() {
            if (window.stack.currentItem)
                window.stack.currentItem.forceActiveFocus()
        }
    }

    StackTransitions {
        id: transitions
        view: window.stack
    }

    // Above the screens while a scan runs.
    ScanView {
        anchors.fill: parent
    }

    OverlayLayer {
        id: overlays
        anchors.fill: parent
        onBackKey: {
            const screen = window.stack.currentItem as QORScreen
            if (screen)
                screen.deviceBack()
        }
    }

    // The start advertisement, as a modal pop-up; rebuilt by its controller after every turn.
    property Item startAdView: null
    Connections {
        target: StartAdvertisement
        function onPanelChanged() {
            if (window.startAdView) {
                const old = window.startAdView
                window.startAdView = null
                QOROverlays.hidePopUp(old, true)
            }
            if (StartAdvertisement.panel) {
                const component = Qt.createComponent("solution/PanelADSView.qml")
                window.startAdView = component.createObject(null, { panel: StartAdvertisement.panel, stage: window.contentItem })
                QOROverlays.showPopUp(window.startAdView, true, false)
            }
        }
    }

    function screen(id) {
        return screens[id] || null
    }

    function createScreens() {
        const made = {}
        for (const row of ScreenRegistry.screens) {
            const component = Qt.createComponent(Qt.resolvedUrl(row.file))
            if (component.status !== Component.Ready) {
                console.error("screen " + row.id + ": " + component.errorString())
                continue
            }
            const item = component.createObject(window.stack, { screenId: row.id, visible: false })
            const id = row.id
            item.open.connect(payload => QORMain.screenOpen(id, payload))
            item.close.connect(() => QORMain.screenClose(id))
            item.screenEvent.connect((name, payload) => QORMain.screenEvent(id, name, payload))
            item.screenData = QORMain.screenData(id)
            made[id] = item
        }
        screens = made
    }

    function useTransition(name, popping) {
        if (popping) {
            window.stack.popEnter = transitions.enterFor(name)
            window.stack.popExit = transitions.exitFor(name)
        } else {
            window.stack.pushEnter = transitions.enterFor(name)
            window.stack.pushExit = transitions.exitFor(name)
        }
    }

    Connections {
        target: QORMain
        function onFirstScreenSet(id: string) {
            window.createScreens()
            QORTheme.refreshCutout()
            window.stack.replace(null, window.screen(id), {}, StackView.Immediate)
        }
        function onScreenDataChanged(id: string) {
            const item = window.screen(id)
            if (item)
                item.screenData = QORMain.screenData(id)
        }
        function onPushRequested(id: string, transition: string) {
            window.useTransition(transition, false)
            window.stack.push(window.screen(id))
        }
        function onPopRequested(transition: string) {
            window.useTransition(transition, true)
            window.stack.pop()
        }
        function onPopToRequested(id: string, transition: string) {
            window.useTransition(transition, true)
            window.stack.pop(window.screen(id))
        }
    }
}
