pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QOR

// The downloaded lessons of one source. Building, playing and deleting are
// ScreenDownloadedQuestionListController's; this view lays them out and forwards the user's input.
QORScreen {
    id: screen
    objectName: "ScreenDownloadedQuestionList"
    title: controller.title
    header.wrapTitle: true
    readonly property ScreenDownloadedQuestionListController controller: ScreenDownloadedQuestionListController
    property Item confirmView: null
    property bool closing: false
    onClose: {
        if (closing)
            return
        closing = true
        controller.back()
        closing = false
    }

    searchField: search
    function deviceBack() { screen.close() }
    StackView.onActivating: { if (screenData) controller.setData(screenData); controller.showing() }
    // Off the stack without its own close (the navigator went below it); not when it is back on top.
    StackView.onRemoved: if (StackView.status === StackView.Inactive) controller.forget()

    Connections {
        target: screen.controller
        function onOpen(list: var, index: int) { screen.open({ list: list, index: index }) }
        function onOpenInfoRequested() { screen.screenEvent("OPEN_INFO", undefined) }
        function onComplete() {
            if (screen.closing)
                return
            screen.closing = true
            screen.close()
            screen.closing = false
        }
        function onSelectionCleared() { list.currentIndex = -1 }
        function onConfirmRequested(message: string) {
            screen.confirmView = confirmComponent.createObject(null, { message: message })
            QOROverlays.showPopUp(screen.confirmView)
        }
    }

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

    // "İndir / İzle" at the right end of the header.
    ToolButton {
        objectName: "downloadWatchButton"
        parent: screen.header.rightRow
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
        objectName: "downloadedQuestionSearch"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        model: screen.controller.search
    }

    ListView {
        id: list
        objectName: "downloadedQuestions"
        anchors.top: search.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: deleteAll.top
        clip: true
        model: screen.controller.model
        currentIndex: -1
        delegate: ItemDelegate {
            id: row
            required property var model
            required property int index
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
                        objectName: "deleteButton"
                        flat: true
                        contentItem: QORIcon { name: "delete"; color: QORTheme.blackLight }
                        onClicked: screen.controller.deleteRow(row.index)
                    }
                    ToolButton {
                        objectName: "playButton"
                        flat: true
                        contentItem: QORIcon { name: "play-circle"; color: QORTheme.blackLight }
                        onClicked: screen.controller.play(row.model.questionId)
                    }
                }
            }
        }
    }

    QORButtonBotttom {
        id: deleteAll
        objectName: "deleteAllButton"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        text: QORTexts.get("BUTTON_DELETE_ALL")
        onClicked: screen.controller.deleteAll()
    }
}
