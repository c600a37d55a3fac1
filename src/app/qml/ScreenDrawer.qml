pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

// The drawer container: the navigator is its content. Its only drawer is an empty panel on the
// left, 70 % of the stage wide, with no opening gesture; it stays closed.
Item {
    id: container
    readonly property StackView navigator: stack

    StackView {
        id: stack
        objectName: "stack"
        anchors.fill: parent
        clip: true
    }

    Drawer {
        width: container.Window.width * 0.7
        height: container.Window.height
        edge: Qt.LeftEdge
        interactive: false
    }
}
