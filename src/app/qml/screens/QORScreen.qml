pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import QOR

// What every screen has: its id and data, its header, the open, close and other events that the
// main controller wires, and the properties that the navigator's transitions move (turn and iris).
// A screen's own content goes below the header.
Item {
    id: screen
    property string screenId
    property var screenData
    property string title
    property bool showBack: QORMain.rootScreen !== screenId
    default property alias content: body.data
    property alias header: header

    // Raised for the main controller.
    signal open(var payload)
    signal close()
    signal screenEvent(string name, var payload)

    // Moved by the transitions: a turn about the y axis at turnOriginX, and the iris's opening.
    property real turn: 0
    property real turnOriginX: 0
    property real iris: 1

    // Releases what the screen holds; screens with content override it.
    function dispose() {}
    // The header's back button; a screen with its own back handling overrides it.
    function back() { close() }
    // The device's back key (Escape on the desktop); the screens that follow it override this.
    function deviceBack() {}
    // A key for the screen's content (the lesson player's keys); true when taken, and then the
    // back key does not see it.
    function contentKey(key: int, modifiers: int): bool { return false }

    // One press, one action. The key acts on its release, so the screen below, on top by then,
    // does not close too; and only when this screen also had its press, so a pop-up that closed on
    // the press (search suggestions) is all that press does. Taken either way: an unhandled back
    // may end the app on a phone.
    property bool backPressed: false
    // The screen's search field, whose open suggestions a back press closes first.
    property Item searchField: null
    focus: true
    onActiveFocusChanged: if (!activeFocus) backPressed = false
    Keys.onPressed: event => {
        if (screen.contentKey(event.key, event.modifiers)) {
            event.accepted = true
            screen.backPressed = false
            return
        }
        if (event.key !== Qt.Key_Back && event.key !== Qt.Key_Escape)
            return
        event.accepted = true
        if (event.isAutoRepeat)
            return
        screen.backPressed = !(screen.searchField && screen.searchField.closeSuggestions())
    }
    Keys.onReleased: event => {
        if (event.key !== Qt.Key_Back && event.key !== Qt.Key_Escape)
            return
        event.accepted = true
        if (event.isAutoRepeat || !screen.backPressed)
            return
        screen.backPressed = false
        screen.deviceBack()
    }

    transform: Rotation {
        origin.x: screen.turnOriginX
        origin.y: screen.height / 2
        axis { x: 0; y: 1; z: 0 }
        angle: screen.turn
    }

    layer.enabled: screen.iris < 1
    layer.effect: OpacityMask { maskSource: irisMask }

    Item {
        id: irisMask
        width: screen.width
        height: screen.height
        visible: false
        Rectangle {
            anchors.centerIn: parent
            width: Math.hypot(screen.width, screen.height) * screen.iris
            height: width
            radius: width / 2
        }
    }

    Rectangle {
        anchors.fill: parent
        color: QORTheme.whiteLight
    }

    QORHeader {
        id: header
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        title: screen.title
        showBack: screen.showBack
        onBack: screen.back()
    }

    Item {
        id: body
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
