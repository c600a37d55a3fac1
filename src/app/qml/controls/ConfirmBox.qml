pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QOR

// A question titled with the publisher's name and the buttons "HAYIR" and "EVET", in that order.
Rectangle {
    id: box
    property string message
    signal answered(bool yes)
    objectName: "confirmBox"
    color: QORTheme.whiteLight
    implicitWidth: Math.min(QORTheme.popUpMaxSize, QORTheme.stageSize.width - 2 * QORTheme.calloutPadding)
    implicitHeight: column.implicitHeight + 2 * QORTheme.VAL_SPACE_2

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: QORTheme.VAL_SPACE_2
        spacing: QORTheme.VAL_SPACE_2
        Label {
            text: Server.PUBLISHER
            font.bold: true
            color: QORTheme.black
            Layout.fillWidth: true
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "confirmMessage"
            text: box.message
            color: QORTheme.black
            Layout.fillWidth: true
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Button {
                objectName: "confirmNo"
                text: QORTexts.get("BUTTON_NO")
                flat: true
                font.bold: true
                font.capitalization: Font.MixedCase
                onClicked: box.answered(false)
            }
            Button {
                objectName: "confirmYes"
                text: QORTexts.get("BUTTON_YES")
                flat: true
                font.bold: true
                font.capitalization: Font.MixedCase
                onClicked: box.answered(true)
            }
        }
    }
}
