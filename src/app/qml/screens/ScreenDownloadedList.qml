pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QOR

// The downloaded part of the catalogue. The walk over the stored tree paths and the deletion are
// ScreenDownloadedListController's; this view lays them out and forwards the user's input.
QORScreen {
    id: screen
    objectName: "ScreenDownloadedList"
    title: controller.title
    showBack: false
    header.wrapTitle: true
    readonly property ScreenDownloadedListController controller: ScreenDownloadedListController
    property Item confirmView: null
    // The controller's complete() and the view's close run once whichever side started it.
    property bool closing: false

    searchField: search
    function deviceBack() { screen.controller.close() }
    StackView.onActivating: controller.showing()
    // Off the stack without its own close (the navigator went below it); not when it is back on top.
    StackView.onRemoved: if (StackView.status === StackView.Inactive) controller.forget()

    Connections {
        target: screen.controller
        function onComplete() {
            if (screen.closing)
                return
            screen.closing = true
            screen.close()
            screen.closing = false
        }
        function onOpenQuestionList(list: var, parent: var) {
            screen.screenEvent("OPEN_DOWNLOADED_QUESTION_LIST", { list: list, parent: parent })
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

    // "TEMİZLE" as a text button with its icon before the label, then the close button at the far
    // right. The label has the size of every button label: a header action must read as one.
    Row {
        parent: screen.header.rightRow
        height: screen.header.height
        ToolButton {
            objectName: "clearAllButton"
            height: parent.height
            flat: true
            onClicked: screen.controller.deleteAll()
            contentItem: Row {
                spacing: QORTheme.VAL_SPACE_0
                QORIcon { name: "delete"; anchors.verticalCenter: parent.verticalCenter; size: 18; color: QORTheme.black }
                Label {
                    objectName: "clearAllLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: QORTexts.get("CLEAR_ALL")
                    font.pixelSize: QORTheme.fontSize(QORTheme.FONT_SIZE_REGULAR)
                    font.bold: true
                    color: QORTheme.black
                }
            }
        }
        ToolButton {
            objectName: "closeButton"
            width: QORTheme.minTouchSize
            height: parent.height
            flat: true
            onClicked: screen.controller.close()
            contentItem: QORIcon { name: "close"; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
        }
    }

    ToolButton {
        id: backArrow
        objectName: "downloadedBack"
        visible: screen.controller.backVisible
        anchors.left: parent.left
        anchors.top: parent.top
        width: visible ? QORTheme.minTouchSize : 0
        height: QORTheme.minTouchSize
        contentItem: QORIcon { name: "arrow-back"; color: QORTheme.blackLight }
        onClicked: screen.controller.back()
    }
    QORAutoCompleteField {
        id: search
        objectName: "downloadedSearch"
        anchors.left: backArrow.right
        anchors.right: parent.right
        anchors.top: parent.top
        model: screen.controller.search
    }

    // What the downloads take, with the free space of the device.
    Item {
        id: sizesLine
        anchors.top: search.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: sizesLabel.text === "" ? 0 : sizesLabel.implicitHeight
        Label {
            id: sizesLabel
            objectName: "downloadedSizes"
            width: parent.width
            visible: text !== ""
            leftPadding: QORTheme.VAL_SPACE_2
            rightPadding: QORTheme.VAL_SPACE_2
            topPadding: QORTheme.VAL_SPACE_1
            bottomPadding: QORTheme.VAL_SPACE_1
            text: screen.controller.sizes
            wrapMode: Text.Wrap
            font.pixelSize: QORTheme.fontSize(QORTheme.FONT_SIZE_SMALL)
            color: QORTheme.blackLight
        }
    }

    ListView {
        id: list
        objectName: "downloadedNodes"
        anchors.top: sizesLine.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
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
                    anchors.right: sizeLabel.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.model.nm
                    wrapMode: Text.Wrap
                    color: QORTheme.black
                }
                // The size on disk of the lessons under this row.
                Label {
                    id: sizeLabel
                    objectName: "downloadedNodeSize"
                    anchors.right: arrow.left
                    anchors.verticalCenter: parent.verticalCenter
                    rightPadding: QORTheme.VAL_SPACE_1
                    text: row.model.detail
                    font.pixelSize: QORTheme.fontSize(QORTheme.FONT_SIZE_SMALL)
                    color: QORTheme.blackLight
                }
                QORIcon {
                    id: arrow
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    name: "navigate-next"
                    size: 36
                    color: QORTheme.blackLight
                }
            }
        }
    }
}
