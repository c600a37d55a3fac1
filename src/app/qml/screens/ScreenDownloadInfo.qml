pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QOR

// How downloading works: ScreenDownloadInfoController's column of texts and inert samples, scrolling
// when it is taller than the screen.
QORScreen {
    id: screen
    objectName: "ScreenDownloadInfo"
    readonly property ScreenDownloadInfoController controller: ScreenDownloadInfoController
    title: controller.title
    showBack: false

    function deviceBack() { screen.controller.close() }
    Connections {
        target: screen.controller
        function onComplete() { screen.close() }
    }

    // The picture on the left of the title, and the close button on the right.
    QORIcon {
        parent: screen.header
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: QORTheme.minTouchSize
        name: "download-cloud"
        horizontalAlignment: Text.AlignHCenter
    }
    ToolButton {
        objectName: "closeButton"
        parent: screen.header.rightRow
        width: QORTheme.minTouchSize
        height: screen.header.height
        flat: true
        onClicked: screen.controller.close()
        contentItem: QORIcon { name: "close"; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
    }

    Flickable {
        id: flick
        objectName: "downloadInfoColumn"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: column.height + 2 * QORTheme.VAL_SPACE_2
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator {}

        Column {
            id: column
            x: QORTheme.VAL_SPACE_2
            y: QORTheme.VAL_SPACE_2
            width: flick.width - 2 * QORTheme.VAL_SPACE_2
            spacing: QORTheme.VAL_SPACE_2
            Repeater {
                model: screen.controller.items
                // One of the three kinds; the hidden ones take no room in the column.
                delegate: Column {
                    id: item
                    required property var modelData
                    width: column.width
                    Label {
                        visible: item.modelData.kind === "text"
                        width: parent.width
                        text: item.modelData.text || ""
                        wrapMode: Text.WordWrap
                        color: QORTheme.black
                    }
                    // A list row as the list screens draw it: a grey block for the text, the icon at its end.
                    Rectangle {
                        objectName: "sampleRow"
                        visible: item.modelData.kind === "row"
                        width: parent.width
                        height: QORTheme.minTouchSize
                        color: QORTheme.whiteDark
                        Rectangle {
                            anchors.left: parent.left
                            anchors.leftMargin: QORTheme.VAL_SPACE_1
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width * 0.6
                            height: parent.height * 0.35
                            color: QORTheme.whiteDisabled
                        }
                        QORIcon {
                            anchors.right: parent.right
                            anchors.rightMargin: QORTheme.VAL_SPACE_1
                            anchors.verticalCenter: parent.verticalCenter
                            name: item.modelData.icon || ""
                            color: QORTheme.blackLight
                        }
                    }
                    QORButtonBotttom {
                        objectName: "sampleButton"
                        visible: item.modelData.kind === "button"
                        width: parent.width
                        enabled: false
                        text: item.modelData.label || ""
                        contentItem: Item {
                            Row {
                                anchors.centerIn: parent
                                spacing: QORTheme.VAL_SPACE_1
                                QORIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: item.modelData.icon || ""
                                    color: QORTheme.blackDisabled
                                }
                                Label {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: item.modelData.label || ""
                                    font.bold: true
                                    color: QORTheme.blackDisabled
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
