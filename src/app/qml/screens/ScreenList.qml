pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QOR

// The catalogue. The walk, the update check and the buttons' rules are ScreenListController's;
// this view lays them out and forwards the user's input.
QORScreen {
    id: screen
    objectName: "ScreenList"
    title: Server.PUBLISHER
    header.visible: false
    header.height: 0
    readonly property ScreenListController controller: ScreenListController
    readonly property bool banner: controller.bannerVisible

    searchField: search
    function deviceBack() { controller.deviceBack() }
    // A scanned catalogue node handed over by the main controller.
    onScreenDataChanged: if (screenData && typeof screenData === "object") controller.showNode(screenData)
    StackView.onActivating: controller.showing()
    StackView.onActivated: controller.entranceFinished()

    Connections {
        target: screen.controller
        function onOpen(source: var) { screen.open(source) }
        function onOpenDownloadedContents() { screen.screenEvent("OPEN_DOWNLOADED_CONTENTS", undefined) }
        function onComplete() {
            screen.close()
            // As the first screen there is nothing to return to: the catalogue starts afresh.
            if (QORMain.activeScreen === screen.screenId)
                screen.controller.showing()
        }
        function onOpenUrlRequested(url: url) { Qt.openUrlExternally(url) }
        function onQuitRequested() { Qt.quit() }
        function onSelectionCleared() { list.currentIndex = -1 }
        function onCodeEntryRequested() {
            const entry = codeEntryComponent.createObject(null) as CodeEntryBox
            entry.entered.connect(text => screen.controller.enterCode(text))
            entry.closeRequested.connect(() => screen.closeCodeEntry())
            screen.codeEntry = entry
            screen.controller.codeEntryOpen = true
            QOROverlays.showPopUp(entry, true, true)
        }
        function onCloseCodeEntryRequested() { screen.closeCodeEntry() }
    }

    // The code-entry pop-up while it is open.
    property var codeEntry: null
    function closeCodeEntry() {
        const entry = codeEntry
        codeEntry = null
        controller.codeEntryOpen = false
        if (entry)
            QOROverlays.hidePopUp(entry, true)
    }
    Component { id: codeEntryComponent; CodeEntryBox {} }

    EntryBand {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: parent.height / 2
    }

    // The logo strip on its skin, half the screen wide.
    Item {
        id: logoStrip
        anchors.top: parent.top
        anchors.topMargin: QORTheme.calculateExtraOSStatusBarPadding
        anchors.horizontalCenter: parent.horizontalCenter
        width: screen.width / 2
        height: screen.height * (screen.banner ? 0.10 : 0.15)
        SkinImage { anchors.fill: parent; name: "bg-intro-button" }
        QORImage {
            name: "logo"
            anchors.centerIn: parent
            width: parent.width * 0.8
            height: parent.height * 0.8
            fillMode: Image.PreserveAspectFit
        }
    }

    CachedImage {
        id: bannerStrip
        objectName: "banner"
        visible: screen.banner
        anchors.top: logoStrip.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        // Never lower than a finger needs, also on a phone held sideways.
        height: screen.banner ? Math.max(screen.height * 0.12, QORTheme.minTouchSize) : 0
        loader: screen.controller.bannerImage
        MouseArea {
            anchors.fill: parent
            // A click: the touch ended on the banner.
            onClicked: screen.controller.bannerTouched()
        }
    }

    // The container: search field with the back arrow, the list, the downloaded-contents button.
    QORCard {
        id: container
        objectName: "listCard"
        anchors.top: bannerStrip.visible ? bannerStrip.bottom : logoStrip.bottom
        anchors.topMargin: QORTheme.VAL_SPACE_1
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: QORTheme.VAL_SPACE_2
        anchors.rightMargin: QORTheme.VAL_SPACE_2
        anchors.bottom: buttonRow.top
        anchors.bottomMargin: QORTheme.VAL_SPACE_1

        ToolButton {
            id: backArrow
            objectName: "listBack"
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
            objectName: "listSearch"
            anchors.left: backArrow.right
            anchors.right: parent.right
            anchors.top: parent.top
            model: screen.controller.search
        }

        ListView {
            id: list
            objectName: "sourceList"
            anchors.top: search.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: downloadedButton.visible ? downloadedButton.top : parent.bottom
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
                width: list.width
                padding: QORTheme.VAL_SPACE_1
                onClicked: { list.currentIndex = row.index; screen.controller.select(row.index) }
                property var coverLoader: null
                Component.onCompleted: {
                    if (row.model.cover !== "") {
                        coverLoader = screen.controller.createImageLoader()
                        coverLoader.loadAndCheckCache(row.model.cover, row.model.coverSize)
                    }
                }
                contentItem: Item {
                    implicitHeight: Math.max(label.implicitHeight, QORTheme.minTouchSize)
                    CachedImage {
                        id: cover
                        visible: row.coverLoader !== null
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        width: visible ? 25 : 0
                        height: 25
                        loader: row.coverLoader
                    }
                    Label {
                        id: label
                        anchors.left: cover.right
                        anchors.leftMargin: cover.visible ? QORTheme.VAL_SPACE_1 : 0
                        anchors.right: arrow.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.model.nm
                        wrapMode: Text.Wrap
                        color: QORTheme.black
                    }
                    ToolButton {
                        id: arrow
                        flat: true
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        contentItem: QORIcon { name: "navigate-next"; size: 36; color: QORTheme.blackLight }
                        onClicked: screen.controller.select(row.index)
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
            objectName: "pullSpinner"
            anchors.horizontalCenter: list.horizontalCenter
            anchors.top: list.top
            anchors.topMargin: QORTheme.VAL_SPACE_1
            visible: screen.controller.refreshing || list.pulled > 0
            playing: screen.controller.refreshing
            ratio: list.pulled / list.threshold
            color: QORTheme.brand
        }

        // No connection: covers the card's white down to the downloaded-contents button, in the
        // card's shape; its foot is square where the button follows (the rounded ground is cut off).
        Item {
            objectName: "offlinePanel"
            visible: screen.controller.offline
            anchors.top: search.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: downloadedButton.visible ? downloadedButton.top : parent.bottom
            anchors.topMargin: -container.whiteMargin
            anchors.leftMargin: -container.whiteMargin
            anchors.rightMargin: -container.whiteMargin
            anchors.bottomMargin: downloadedButton.visible ? 0 : -container.whiteMargin
            clip: true
            Rectangle {
                anchors.fill: parent
                anchors.bottomMargin: downloadedButton.visible ? -container.radius : 0
                radius: container.radius
                color: Qt.rgba(0.26, 0.26, 0.26, 0.75)
            }
            MouseArea { anchors.fill: parent }
            Column {
                anchors.centerIn: parent
                width: parent.width * 0.75
                spacing: QORTheme.VAL_SPACE_2
                Label {
                    width: parent.width
                    text: screen.controller.offlineText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    color: QORTheme.whiteLight
                }
                Button {
                    objectName: "retryButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: QORTexts.get("BUTTON_OFFLINE")
                    font.bold: true
                    font.capitalization: Font.MixedCase
                    onClicked: screen.controller.retry()
                }
            }
        }

        QORButtonBotttom {
            id: downloadedButton
            objectName: "downloadedButton"
            visible: screen.controller.downloadsEnabled
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            text: QORTexts.get("BUTTON_DOWNLOADED")
            contentItem: Item {
                Row {
                    anchors.centerIn: parent
                    spacing: QORTheme.VAL_SPACE_1
                    QORIcon { name: "memory"; color: QORTheme.brand; anchors.verticalCenter: parent.verticalCenter }
                    Label {
                        text: downloadedButton.text
                        font.bold: true
                        color: QORTheme.brand
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
            onClicked: screen.controller.openDownloaded()
        }
    }

    // The button row: the QR row above the second-app button.
    Column {
        id: buttonRow
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: makerLogo.top
        Row {
            objectName: "qrRow"
            visible: screen.controller.qrVisible
            width: parent.width
            Repeater {
                model: [
                    { name: "qrScan", label: QORTexts.get("BUTTON_QR"), scan: true },
                    { name: "qrEnter", label: QORTexts.get("BUTTON_QR_TEXT"), scan: false }
                ]
                delegate: Button {
                    id: qrButton
                    required property var modelData
                    objectName: modelData.name
                    width: parent.width / 2
                    padding: QORTheme.VAL_SPACE_1
                    background: Rectangle {
                        color: QORTheme.brand
                        opacity: qrButton.down ? 0.8 : 1
                    }
                    contentItem: Row {
                        spacing: QORTheme.VAL_SPACE_1
                        QORIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "qr"
                            size: 36
                            color: QORTheme.whiteLight
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qrButton.modelData.label
                            font.bold: true
                            font.pixelSize: QORTheme.fontSize(QORTheme.FONT_SIZE_SMALL)
                            color: QORTheme.whiteLight
                        }
                    }
                    onClicked: modelData.scan ? screen.controller.scanQR() : screen.controller.openCodeEntry()
                }
            }
        }
        SecondAppButton {
            objectName: "secondAppButton"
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

    ToolButton {
        objectName: "leaveButton"
        visible: screen.controller.leaveButtonVisible
        anchors.left: parent.left
        anchors.top: parent.top
        contentItem: QORIcon { name: "close"; color: QORTheme.whiteLight }
        onClicked: screen.controller.leave()
    }
    ToolButton {
        objectName: "closeAppButton"
        visible: screen.controller.closeAppButtonVisible
        anchors.right: parent.right
        anchors.top: parent.top
        contentItem: QORIcon { name: "close"; color: QORTheme.whiteLight }
        onClicked: screen.controller.closeApp()
    }
}
