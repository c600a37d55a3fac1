pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QOR

// The questions of one source. Loading, the row buttons, downloads and deletions are
// ScreenQuestionListController's; this view lays them out and forwards the user's input.
QORScreen {
    id: screen
    objectName: "ScreenQuestionList"
    title: controller.title
    header.wrapTitle: true
    // The header's back arrow and the device back button close the screen; leaving (the request
    // dropped, the list emptied) runs once whichever side started it.
    property bool closing: false
    onClose: {
        if (closing)
            return
        closing = true
        controller.back()
        closing = false
    }
    readonly property ScreenQuestionListController controller: ScreenQuestionListController
    property Item panelView: null
    property Item confirmView: null
    property Item extraView: null

    onScreenDataChanged: if (screenData) controller.setSourceData(screenData)
    searchField: search
    function deviceBack() { screen.close() }
    StackView.onActivating: { if (screenData) controller.setSourceData(screenData); controller.showing() }
    StackView.onActivated: controller.entranceFinished()

    Connections {
        target: screen.controller
        function onOpen(list: var, index: int, ads: var) { screen.open({ list: list, index: index, ads: ads }) }
        function onOpenInfoRequested() { screen.screenEvent("OPEN_INFO", undefined) }
        function onComplete() {
            if (screen.closing)
                return
            screen.closing = true
            screen.close()
            screen.closing = false
        }
        function onSelectionCleared() { list.currentIndex = -1 }
        function onPanelChanged() {
            if (screen.controller.panel && !screen.panelView) {
                screen.panelView = panelComponent.createObject(null, { panel: screen.controller.panel })
                QOROverlays.showPopUp(screen.panelView)
            } else if (!screen.controller.panel && screen.panelView) {
                const view = screen.panelView
                screen.panelView = null
                QOROverlays.hidePopUp(view, false)
                view.destroy()
            }
        }
        function onConfirmRequested(message: string) {
            screen.confirmView = confirmComponent.createObject(null, { message: message })
            QOROverlays.showPopUp(screen.confirmView)
        }
        function onExtraPanelRequested(type: string, content: string) {
            screen.extraView = extraComponent.createObject(null, { type: type, content: content })
            QOROverlays.showPopUp(screen.extraView, true, true)
        }
    }

    Component { id: panelComponent; PanelDownloaderView {} }
    Component {
        id: confirmComponent
        ConfirmBox {
            id: box
            onAnswered: yes => {
                QOROverlays.hidePopUp(box, false)
                screen.confirmView = null
                box.destroy()
                screen.controller.confirm(yes)
            }
        }
    }
    Component {
        id: extraComponent
        ExtraButtonPanel {
            id: extra
            onClosed: {
                QOROverlays.hidePopUp(extra, false)
                screen.extraView = null
                extra.destroy()
            }
        }
    }

    // "İndir / İzle" at the right end of the header, as high as the header.
    ToolButton {
        objectName: "downloadWatchButton"
        parent: screen.header.rightRow
        visible: screen.controller.downloadsEnabled
        height: screen.header.height
        flat: true
        onClicked: screen.controller.openInfo()
        contentItem: Column {
            QORIcon { name: "download-cloud"; anchors.horizontalCenter: parent.horizontalCenter; size: 20 }
            Label {
                text: QORTexts.get("DOWNLOAD_WATCH")
                font.pixelSize: QORTheme.fontSize(QORTheme.FONT_SIZE_XSMALL)
                font.bold: true
                color: QORTheme.black
            }
        }
    }

    QORAutoCompleteField {
        id: search
        objectName: "questionSearch"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        model: screen.controller.search
    }

    ListView {
        id: list
        objectName: "questionList"
        anchors.top: search.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bottomButtons.visible ? bottomButtons.top : parent.bottom
        clip: true
        model: screen.controller.model
        currentIndex: -1
        readonly property real threshold: pull.threshold
        readonly property real pulled: pull.pulled
        // From its own file: Qt 6.4's ListView cannot instantiate a bound header.
        header: Qt.createComponent("../controls/RefreshGap.qml")
        Binding {
            target: list.headerItem
            property: "open"
            value: screen.controller.refreshing
            when: list.headerItem !== null
        }
        delegate: ItemDelegate {
            id: row
            required property var model
            required property int index
            readonly property int rowIndex: row.index
            width: list.width
            padding: QORTheme.VAL_SPACE_1
            onClicked: { list.currentIndex = row.index; screen.controller.select(row.index) }
            contentItem: Item {
                implicitHeight: Math.max(label.implicitHeight, QORTheme.minTouchSize)
                Label {
                    id: label
                    anchors.left: parent.left
                    anchors.right: buttons.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.model.nm
                    wrapMode: Text.Wrap
                    color: QORTheme.black
                }
                WatchMark {
                    anchors.left: label.left
                    anchors.right: label.right
                    anchors.rightMargin: QORTheme.VAL_SPACE_1
                    anchors.top: label.bottom
                    anchors.topMargin: 2
                    watched: row.model.watched
                }
                Row {
                    id: buttons
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    QORIcon {
                        objectName: "watchedMark"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: row.model.watched.finished === true
                        name: "watched"
                        size: 20
                        color: QORTheme.brand
                    }
                    ToolButton {
                        objectName: "storeButton"
                        visible: row.model.storeButton !== "" && screen.controller.downloadsEnabled
                        flat: true
                        contentItem: QORIcon {
                            name: row.model.storeButton === "delete" ? "delete" : "download-cloud"
                            color: QORTheme.blackLight
                        }
                        onClicked: row.model.storeButton === "delete" ? screen.controller.deleteRow(row.index)
                                                                  : screen.controller.downloadRow(row.index)
                    }
                    Repeater {
                        model: row.model.extraButtons
                        ToolButton {
                            id: extra
                            required property var modelData
                            required property int index
                            flat: true
                            // As high as the play icon, smoothly scaled; empty until the icon is ready.
                            // Centred at that size: the button stretches its content item.
                            contentItem: Item {
                                implicitHeight: playIcon.size
                                implicitWidth: playIcon.size
                                Image {
                                    objectName: "extraIcon"
                                    anchors.centerIn: parent
                                    width: playIcon.size
                                    height: playIcon.size
                                    source: extra.modelData.icon
                                    sourceSize.height: playIcon.size * 2
                                    fillMode: Image.PreserveAspectFit
                                    smooth: true
                                }
                            }
                            onClicked: screen.controller.openExtra(row.rowIndex, extra.index)
                        }
                    }
                    ToolButton {
                        flat: true
                        contentItem: QORIcon { id: playIcon; name: "play-circle"; color: QORTheme.blackLight }
                        onClicked: { list.currentIndex = row.rowIndex; screen.controller.select(row.rowIndex) }
                    }
                }
            }
        }
    }
    PullTracker {
        id: pull
        list: list
        onPulledEnough: screen.controller.refresh()
    }
    PullSpinner {
        anchors.horizontalCenter: list.horizontalCenter
        anchors.top: list.top
        anchors.topMargin: QORTheme.VAL_SPACE_1
        visible: screen.controller.refreshing || list.pulled > 0
        playing: screen.controller.refreshing
        ratio: list.pulled / list.threshold
        color: QORTheme.brand
    }

    Row {
        id: bottomButtons
        visible: screen.controller.downloadsEnabled
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        QORButtonBotttom {
            objectName: "downloadAllButton"
            width: parent.width / 2
            text: QORTexts.get("BUTTON_DOWNLOAD_ALL")
            onClicked: screen.controller.downloadAll()
        }
        QORButtonBotttom {
            objectName: "deleteAllButton"
            width: parent.width / 2
            text: QORTexts.get("BUTTON_DELETE_ALL")
            onClicked: screen.controller.deleteAll()
        }
    }
}
