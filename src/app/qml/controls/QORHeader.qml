import QtQuick
import QtQuick.Controls
import QOR
import QOR.Services

// The header bar of the list and solution screens: the "bg-line-down" skin stretched from its
// centre, the title in "large" centred, a back button on the left when asked for and room for
// buttons on the right. No padding and no gap.
Item {
    id: header
    property string title
    property bool showBack: false
    default property alias rightItems: rightRow.data
    signal back()

    readonly property var titleFormat: QORTheme.createTextFormat(QORTheme.black, QORTheme.FONT_SIZE_LARGE, Text.AlignHCenter, Text.AlignVCenter)

    implicitHeight: QORTheme.minTouchSize
    implicitWidth: 320

    SkinImage {
        anchors.fill: parent
        name: "bg-line-down"
    }

    ToolButton {
        id: backButton
        objectName: "headerBack"
        visible: header.showBack
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: QORTheme.minTouchSize
        height: QORTheme.minTouchSize
        contentItem: QORIcon { name: "arrow-back"; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
        onClicked: header.back()
    }

    Label {
        objectName: "headerTitle"
        anchors.fill: parent
        anchors.leftMargin: QORTheme.minTouchSize
        anchors.rightMargin: Math.max(QORTheme.minTouchSize, rightRow.width)
        text: header.title
        elide: Text.ElideRight
        font: header.titleFormat.font
        color: header.titleFormat.color
        horizontalAlignment: header.titleFormat.horizontalAlignment
        verticalAlignment: header.titleFormat.verticalAlignment
    }

    Row {
        id: rightRow
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
    }
}
