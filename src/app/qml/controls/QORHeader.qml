pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QOR

// The header bar of the list and solution screens: the "bg-line-down" skin stretched from its
// centre, the title in "large" centred (or left-aligned and wrapped where a screen asks, the bar
// then growing with the title), a back button on the left when asked for and room for buttons on
// the right. No padding and no gap.
Item {
    id: header
    property string title
    property bool showBack: false
    // Left-aligned and word-wrapped over several lines instead of centred on one.
    property bool wrapTitle: false
    default property alias rightItems: rightRow.data
    readonly property alias rightRow: rightRow
    signal back()

    readonly property var titleFormat: QORTheme.createTextFormat(QORTheme.black, QORTheme.FONT_SIZE_LARGE, Text.AlignHCenter, Text.AlignVCenter)

    implicitHeight: wrapTitle ? Math.max(QORTheme.minTouchSize, titleLabel.implicitHeight + 2 * QORTheme.VAL_SPACE_1)
                              : QORTheme.minTouchSize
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
        font.capitalization: Font.MixedCase
        contentItem: QORIcon { name: "arrow-back"; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
        onClicked: header.back()
    }

    Label {
        id: titleLabel
        objectName: "headerTitle"
        anchors.fill: parent
        anchors.leftMargin: header.wrapTitle && !header.showBack ? QORTheme.VAL_SPACE_1 : QORTheme.minTouchSize
        anchors.rightMargin: Math.max(header.wrapTitle ? QORTheme.VAL_SPACE_1 : QORTheme.minTouchSize, rightRow.width)
        text: header.title
        elide: header.wrapTitle ? Text.ElideNone : Text.ElideRight
        wrapMode: header.wrapTitle ? Text.WordWrap : Text.NoWrap
        font: header.titleFormat.font
        color: header.titleFormat.color
        horizontalAlignment: header.wrapTitle ? Text.AlignLeft : header.titleFormat.horizontalAlignment
        verticalAlignment: header.titleFormat.verticalAlignment
    }

    Row {
        id: rightRow
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
    }
}
