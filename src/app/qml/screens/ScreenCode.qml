pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QOR

// The catalogue code entry. Storing the code and the clear button's rule are
// ScreenCodeController's; this view lays them out and forwards the user's input.
QORScreen {
    id: screen
    objectName: "ScreenCode"
    title: Server.PUBLISHER
    header.visible: false
    header.height: 0
    readonly property ScreenCodeController controller: ScreenCodeController

    StackView.onActivating: controller.showing()

    Connections {
        target: screen.controller
        function onOpen() { screen.open(undefined) }
        function onOpenUrlRequested(url: url) { Qt.openUrlExternally(url) }
    }

    EntryBand {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: parent.height / 2
    }

    Item {
        id: logoStrip
        anchors.top: parent.top
        anchors.topMargin: QORTheme.calculateExtraOSStatusBarPadding
        anchors.horizontalCenter: parent.horizontalCenter
        width: screen.width / 2
        height: screen.height * 0.15
        SkinImage { anchors.fill: parent; name: "bg-intro-button" }
        QORImage {
            name: "logo"
            anchors.centerIn: parent
            width: parent.width * 0.8
            height: parent.height * 0.8
            fillMode: Image.PreserveAspectFit
        }
    }

    QORCard {
        id: container
        objectName: "codeCard"
        anchors.top: logoStrip.bottom
        anchors.topMargin: QORTheme.VAL_SPACE_2
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: QORTheme.VAL_SPACE_2
        anchors.rightMargin: QORTheme.VAL_SPACE_2
        height: Math.min(content.implicitHeight + 2 * (inset + QORTheme.VAL_SPACE_1),
                         buttonRow.y - QORTheme.VAL_SPACE_1 - y)

        Column {
            id: content
            anchors.fill: parent
            anchors.margins: QORTheme.VAL_SPACE_1
            spacing: QORTheme.VAL_SPACE_1

            Label {
                objectName: "codeTitle"
                width: parent.width
                text: QORTexts.get("ACCESS_CODE_TITLE")
                wrapMode: Text.WordWrap
                color: QORTheme.black
            }
            Row {
                width: parent.width
                TextField {
                    id: field
                    objectName: "codeField"
                    width: parent.width - visibility.width
                    height: Math.max(implicitHeight, QORTheme.minTouchSize)
                    placeholderText: QORTexts.get("PROMPT_QR")
                    echoMode: screen.controller.masked ? TextInput.Password : TextInput.Normal
                    inputMethodHints: Qt.ImhNoPredictiveText
                    text: screen.controller.text
                    onTextEdited: screen.controller.text = text
                    onAccepted: screen.controller.confirm()
                }
                ToolButton {
                    id: visibility
                    objectName: "codeVisibility"
                    flat: true
                    anchors.verticalCenter: field.verticalCenter
                    contentItem: QORIcon { name: screen.controller.visibilityIcon; color: QORTheme.blackLight }
                    onClicked: screen.controller.toggleVisibility()
                }
            }
            Button {
                objectName: "codeClear"
                visible: screen.controller.clearVisible
                flat: true
                text: QORTexts.get("BUTTON_CODE_CLEAR")
                font.bold: true
                font.capitalization: Font.MixedCase
                onClicked: screen.controller.clear()
            }
            Button {
                id: confirm
                objectName: "codeConfirm"
                width: parent.width
                text: QORTexts.get("BUTTON_CODE_ACCESS")
                font.capitalization: Font.MixedCase
                contentItem: Item {
                    implicitHeight: Math.max(confirmLabel.implicitHeight, QORTheme.minTouchSize)
                    Label {
                        id: confirmLabel
                        anchors.left: parent.left
                        anchors.right: nextIcon.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: confirm.text
                        font.bold: true
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignHCenter
                        color: QORTheme.whiteLight
                    }
                    QORIcon {
                        id: nextIcon
                        name: "navigate-next"
                        color: QORTheme.whiteLight
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                background: Rectangle { color: QORTheme.brand; radius: 2 }
                onClicked: screen.controller.confirm()
            }
        }
    }

    Column {
        id: buttonRow
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: makerLogo.top
        anchors.bottomMargin: QORTheme.VAL_SPACE_1
        SecondAppButton {
            objectName: "codeSecondAppButton"
            visible: screen.controller.secondAppButton !== ""
            width: parent.width
            text: screen.controller.secondAppButton
            onClicked: screen.controller.openSecondApp()
        }
    }

    QORImage {
        id: makerLogo
        name: "tamiro"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: QORTheme.VAL_SPACE_1
        anchors.horizontalCenter: parent.horizontalCenter
    }
}
