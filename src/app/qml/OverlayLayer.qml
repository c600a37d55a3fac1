pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QOR

// The global overlays: the loading indicator, the alerts and the pop-ups that QOROverlays shows.
Item {
    id: overlayLayer

    // Dimming behind modal pop-ups: the theme's black at 80 %.
    readonly property color dim: Qt.rgba(QORTheme.black.r, QORTheme.black.g, QORTheme.black.b, 0.8)
    property var alerts: ({})
    property var popUps: []

    // Before the first screen the start logo is all there is: the spinner stands under it, on the
    // logo's white, with nothing to dim.
    readonly property bool startingUp: QORMain.activeScreen === ""
    Popup {
        id: loading
        objectName: "loadingIndicator"
        modal: true
        closePolicy: Popup.NoAutoClose
        parent: Overlay.overlay
        x: (parent ? parent.width - width : 0) / 2
        y: parent ? (overlayLayer.startingUp ? parent.height * 0.6 + QORTheme.VAL_SPACE_3 : (parent.height - height) / 2) : 0
        padding: 0
        background: Item {}
        visible: QOROverlays.loadingShown
        Overlay.modal: Rectangle { color: overlayLayer.startingUp ? "transparent" : overlayLayer.dim }
        contentItem: MaterialDesignSpinner {
            color: QORTheme.primary
        }
    }

    Component {
        id: alertComponent
        Dialog {
            id: alert
            property int alertId: 0
            property string message
            property bool removed: false
            objectName: "alert"
            title: QOROverlays.alertTitle
            modal: true
            closePolicy: Popup.NoAutoClose
            anchors.centerIn: Overlay.overlay
            width: Math.min(QORTheme.popUpMaxSize, overlayLayer.width - 2 * QORTheme.calloutPadding)
            Overlay.modal: Rectangle { color: overlayLayer.dim }
            // Plain white: the style's shadowed layer does not draw on every GPU, which left the
            // message on the dimmed ground.
            background: Rectangle {
                color: QORTheme.whiteLight
                radius: 2
            }
            contentItem: Label {
                objectName: "alertMessage"
                text: alert.message
                wrapMode: Text.Wrap
                color: QORTheme.black
                font.pixelSize: QORTheme.fontSize(QORTheme.FONT_SIZE_REGULAR)
            }
            footer: DialogButtonBox {
                alignment: Qt.AlignRight
                Button {
                    objectName: "alertButton"
                    text: QOROverlays.alertButton
                    flat: true
                    font.bold: true
                    font.capitalization: Font.MixedCase
                    onClicked: alert.accept()
                }
            }
            onAccepted: QOROverlays.alertClosed(alertId)
            onClosed: if (removed) destroy()
        }
    }

    Component {
        id: popUpComponent
        Popup {
            id: wrapper
            property Item item
            property bool centred: true
            property bool removed: false
            padding: 0
            closePolicy: Popup.NoAutoClose
            anchors.centerIn: centred ? Overlay.overlay : undefined
            Overlay.modal: Rectangle { color: overlayLayer.dim }
            // Each shown item draws its own ground (a rounded card, a panel): the style's white
            // frame would show as a square behind it.
            background: Item {}
            contentItem: item
            onClosed: if (removed) destroy()
            // Inside the pop-up: a shortcut outside a modal pop-up does not fire.
            Shortcut {
                sequences: ["Esc", "Back"]
                enabled: overlayLayer.keysHolder === wrapper
                onActivated: overlayLayer.backKey()
            }
        }
    }

    Connections {
        target: QOROverlays
        function onAlertAdded(alertId: int, title: string, message: string) {
            const alert = alertComponent.createObject(overlayLayer, { alertId: alertId, message: message }) as Dialog
            overlayLayer.alerts[alertId] = alert
            alert.open()
        }
        function onAlertRemoved(alertId: int) {
            const alert = overlayLayer.alerts[alertId]
            if (!alert)
                return
            delete overlayLayer.alerts[alertId]
            alert.removed = true
            if (alert.visible)
                alert.close()
            else
                alert.destroy()
        }
        function onPopUpAdded(item: QtObject, modal: bool, centred: bool) {
            const wrapper = popUpComponent.createObject(overlayLayer, { item: item, modal: modal, centred: centred }) as Popup
            overlayLayer.popUps.push(wrapper)
            wrapper.open()
        }
        function onPopUpRemoved(item: QtObject, dispose: bool) {
            for (let i = 0; i < overlayLayer.popUps.length; ++i) {
                const wrapper = overlayLayer.popUps[i]
                if (wrapper.item !== item)
                    continue
                overlayLayer.popUps.splice(i, 1)
                // The controller frees a disposed item itself; a kept one leaves the wrapper first.
                wrapper.contentItem = null
                item.parent = null
                wrapper.removed = true
                wrapper.close()
                return
            }
        }
    }

    // The shown pop-up that item lies in (a code field, a panel's text), or null.
    function holderOf(item: Item): Popup {
        for (const wrapper of popUps) {
            for (let p = item; p; p = p.parent) {
                if (p === wrapper.contentItem)
                    return wrapper.visible ? wrapper : null
            }
        }
        return null
    }
    // The pop-up whose control has the keys; set by the window whenever the focus moves.
    property Popup keysHolder: null
    // The back key that a pop-up's control would have kept: the pop-up is no screen, the screen on
    // top takes it (its back handling knows its pop-ups).
    signal backKey()

    // Which alerts are up, for tests and the self-test.
    function openAlertCount() {
        let n = 0
        for (const id in alerts)
            if (alerts[id] && alerts[id].visible)
                ++n
        return n
    }
}
