pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QOR

// The QR start screen: scan a code or type the code printed under it. The lookup and its outcomes
// are ScreenQRController's; this view lays them out and forwards the user's input. It does not
// handle the device back button.
QORScreen {
    id: screen
    objectName: "ScreenQR"
    title: Server.PUBLISHER
    header.visible: false
    header.height: 0
    readonly property ScreenQRController controller: ScreenQRController
    readonly property color publisherColor: QORTheme.brand

    Connections {
        target: screen.controller
        function onOpen(reply: var) { screen.open(reply) }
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
        objectName: "qrContainer"
        anchors.top: logoStrip.bottom
        anchors.topMargin: QORTheme.VAL_SPACE_1
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: QORTheme.VAL_SPACE_2
        anchors.rightMargin: QORTheme.VAL_SPACE_2
        anchors.bottom: secondApp.visible ? secondApp.top : makerLogo.top
        anchors.bottomMargin: QORTheme.VAL_SPACE_1

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: QORTheme.VAL_SPACE_1
            spacing: QORTheme.VAL_SPACE_2

            Label {
                objectName: "qrTitle"
                Layout.fillWidth: true
                text: QORTexts.get("QR_TITLE")
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: QORTheme.black
            }
            // A quiet button: the icon above its label.
            ToolButton {
                id: scanButton
                objectName: "qrScanButton"
                Layout.alignment: Qt.AlignHCenter
                flat: true
                onClicked: screen.controller.scan()
                contentItem: Column {
                    spacing: QORTheme.VAL_SPACE_0
                    QORIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "qr"
                        size: 72
                        color: screen.publisherColor
                    }
                    Label {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: QORTexts.get("BUTTON_QR")
                        font.bold: true
                        color: screen.publisherColor
                    }
                }
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: QORTexts.get("OR")
                color: QORTheme.blackLight
            }
            RowLayout {
                Layout.fillWidth: true
                TextField {
                    id: codeField
                    objectName: "qrCodeField"
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.max(implicitHeight, QORTheme.minTouchSize)
                    placeholderText: QORTexts.get("PROMPT_QR")
                    text: screen.controller.code
                    onTextEdited: screen.controller.code = text
                    onAccepted: screen.controller.submit()
                }
                ToolButton {
                    objectName: "qrCodeSend"
                    contentItem: QORIcon { name: "navigate-next"; size: 36; color: screen.publisherColor }
                    onClicked: screen.controller.submit()
                }
            }
            Item { Layout.fillHeight: true }
        }
    }

    SecondAppButton {
        id: secondApp
        objectName: "secondAppButton"
        visible: screen.controller.secondAppButton !== ""
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: makerLogo.top
        anchors.bottomMargin: QORTheme.VAL_SPACE_1
        text: screen.controller.secondAppButton
        fill: screen.publisherColor
        onClicked: screen.controller.openSecondApp()
    }

    QORImage {
        id: makerLogo
        name: "tamiro"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: QORTheme.VAL_SPACE_1
        anchors.horizontalCenter: parent.horizontalCenter
    }
}
