pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QOR

// The download panel: title and close button, the spinner with the lesson's name, a thin bar from
// 0 to 100, "Kalan soru : N" with the bytes left of the file, and "Bağlantı bekleniyor…" while a
// file waits for its next try. 70 % as wide as the smaller side of the screen.
Rectangle {
    id: view
    property PanelDownloader panel: null
    objectName: "downloadPanel"
    color: QORTheme.whiteLight
    implicitWidth: Math.min(QORTheme.stageSize.width, QORTheme.stageSize.height) * 0.7
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: QORTheme.VAL_SPACE_1
        QORHeader {
            Layout.fillWidth: true
            title: view.panel ? view.panel.title : ""
            ToolButton {
                objectName: "downloadPanelClose"
                width: QORTheme.minTouchSize
                height: QORTheme.minTouchSize
                contentItem: QORIcon { name: "close" }
                onClicked: if (view.panel) view.panel.closeButton()
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: QORTheme.VAL_SPACE_2
            Layout.rightMargin: QORTheme.VAL_SPACE_2
            MaterialDesignSpinner {
                color: QORTheme.primary
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                visible: view.panel !== null && view.panel.working
            }
            Label {
                objectName: "downloadPanelName"
                Layout.fillWidth: true
                text: view.panel ? view.panel.name : ""
                elide: Text.ElideRight
                maximumLineCount: 1
                color: QORTheme.black
            }
        }
        ProgressBar {
            Layout.fillWidth: true
            Layout.leftMargin: QORTheme.VAL_SPACE_2
            Layout.rightMargin: QORTheme.VAL_SPACE_2
            from: 0
            to: 100
            value: view.panel ? view.panel.progress : 0
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: QORTheme.VAL_SPACE_2
            Layout.rightMargin: QORTheme.VAL_SPACE_2
            Layout.bottomMargin: view.panel && view.panel.status !== "" ? 0 : QORTheme.VAL_SPACE_2
            Label {
                objectName: "downloadPanelDetail"
                Layout.fillWidth: true
                text: view.panel ? view.panel.detail : ""
                color: QORTheme.blackLight
            }
            Label {
                objectName: "downloadPanelBytesLeft"
                text: view.panel ? view.panel.bytesLeft : ""
                color: QORTheme.blackLight
            }
        }
        Label {
            objectName: "downloadPanelStatus"
            Layout.fillWidth: true
            Layout.leftMargin: QORTheme.VAL_SPACE_2
            Layout.rightMargin: QORTheme.VAL_SPACE_2
            Layout.bottomMargin: QORTheme.VAL_SPACE_2
            visible: text !== ""
            text: view.panel ? view.panel.status : ""
            wrapMode: Text.Wrap
            color: QORTheme.primary
        }
    }
}
