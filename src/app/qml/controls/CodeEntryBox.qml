pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QOR

// The source list's code-entry pop-up: the text, the code field with its arrow and "KAPAT".
Item {
    id: box
    objectName: "codeEntryBox"
    signal entered(string text)
    signal closeRequested()
    implicitWidth: Math.min(QORTheme.stageSize.width, QORTheme.stageSize.height) * 0.8
    implicitHeight: column.implicitHeight + 2 * QORTheme.VAL_SPACE_2
    SkinImage { anchors.fill: parent; name: "bg-container" }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: QORTheme.VAL_SPACE_2
        spacing: QORTheme.VAL_SPACE_2
        Label {
            Layout.fillWidth: true
            text: QORTexts.get("QR_TITLE_2")
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: QORTheme.black
        }
        RowLayout {
            Layout.fillWidth: true
            TextField {
                id: field
                objectName: "codeEntryField"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(implicitHeight, QORTheme.minTouchSize)
                placeholderText: QORTexts.get("PROMPT_QR")
                onAccepted: box.entered(text)
            }
            ToolButton {
                objectName: "codeEntrySend"
                contentItem: QORIcon { name: "navigate-next"; size: 36; color: QORTheme.brand }
                onClicked: box.entered(field.text)
            }
        }
        Button {
            objectName: "codeEntryClose"
            Layout.alignment: Qt.AlignHCenter
            text: QORTexts.get("BUTTON_CLOSE")
            flat: true
            font.bold: true
            font.capitalization: Font.MixedCase
            onClicked: box.closeRequested()
        }
    }
}
