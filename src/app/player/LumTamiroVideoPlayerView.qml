pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QOR

// The drawn-lesson view of the solution screen: the loading display while the lesson's files load,
// then the player panel filling the view. `panel` is the PanelTamiroVideo made when loading
// completes (by the lesson player, or directly by a tool); `progress` the loader queue's overall
// progress from 0 to 1. The loading display stays while the panel reads its document.
Item {
    id: player

    property PanelTamiroVideo panel: null
    property LessonResume resume: null
    property real progress: 0
    property string loadingText: "Yükleniyor"
    property QORTheme theme: null
    // The overlays: they show the panel as a pop-up in full screen.
    property QOROverlays popUpHost: null
    readonly property bool fullScreen: panel ? panel.fullScreen : false
    readonly property Item panelView: panelSlot.view

    // Raised once, right after the panel has been created and added.
    signal ready

    function setFullScreen(full) {
        if (panel)
            panel.fullScreen = full;
    }
    // Every turn of the device leaves full screen.
    function changeOrientation() {
        if (panel && panel.fullScreen)
            panel.fullScreen = false;
    }
    function passBounds() {
        if (panel)
            panel.resize(Qt.rect(0, 0, width, height));
    }

    onWidthChanged: passBounds()
    onHeightChanged: passBounds()

    Column {
        id: loadingDisplay
        objectName: "loadingDisplay"
        visible: !player.panel || player.panel.loading
        anchors.centerIn: parent
        width: parent.width
        spacing: 14
        topPadding: 14
        bottomPadding: 14

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: player.loadingText
            font.family: player.theme ? player.theme.fontFamily : "Quicksand"
            font.pixelSize: player.theme ? player.theme.fontSize(player.theme.FONT_SIZE_REGULAR) : 14
            color: player.theme ? player.theme.black : "#424242"
        }
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: loadingDisplay.visible
        }
        ProgressBar {
            objectName: "loadingBar"
            anchors.horizontalCenter: parent.horizontalCenter
            width: player.width * 0.8
            from: 0
            to: 1
            value: player.progress
        }
    }

    // A Repeater of at most one, not a Loader: Qt 6.4's Loader cannot instantiate a bound component.
    Item {
        id: panelSlot
        property Item view: null
        // Laid out (its first layout starts the read) but shown once there is a lesson to show.
        visible: player.panel !== null && !player.panel.loading
        Repeater {
            model: player.panel !== null ? 1 : 0
            delegate: PanelTamiroVideoView {
                panel: player.panel
                resume: player.resume
                theme: player.theme
                popUpHost: player.popUpHost
            }
            onItemAdded: (index, item) => {
                panelSlot.view = item;
                // The panel starts as soon as it is laid out for the first time.
                player.passBounds();
                player.ready();
            }
            onItemRemoved: panelSlot.view = null
        }
    }
}
