pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QOR

// The comment screen. Sending and its alerts are ScreenCommentController's; this view lays out
// the three fields and forwards the user's input. The texts live in the controller, so they stay
// until a send succeeds.
QORScreen {
    id: screen
    objectName: "ScreenComment"
    title: QORTexts.get("TITLE_COMMENT")
    showBack: false
    header.wrapTitle: true
    readonly property ScreenCommentController controller: ScreenCommentController

    function deviceBack() { controller.close() }
    onScreenDataChanged: if (screenData !== undefined && screenData !== null) controller.data = String(screenData)

    Connections {
        target: screen.controller
        function onComplete() { screen.close() }
    }

    ToolButton {
        objectName: "commentClose"
        parent: screen.header.rightRow
        focusPolicy: Qt.NoFocus
        width: QORTheme.minTouchSize
        height: QORTheme.minTouchSize
        contentItem: QORIcon { name: "close" }
        onClicked: screen.controller.close()
    }

    Rectangle {
        id: body
        anchors.fill: parent
        color: QORTheme.white
        // A touch elsewhere leaves the keyboard where it is.
        MouseArea { anchors.fill: parent }

        Column {
            anchors.top: parent.top
            anchors.topMargin: QORTheme.VAL_SPACE_3
            anchors.horizontalCenter: parent.horizontalCenter
            width: screen.width * 0.8
            spacing: QORTheme.VAL_SPACE_3

            TextField {
                objectName: "commentMail"
                width: parent.width
                height: Math.max(implicitHeight, QORTheme.minTouchSize)
                placeholderText: QORTexts.get("PROMPT_MAIL")
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                text: screen.controller.email
                onTextEdited: screen.controller.email = text
            }
            TextField {
                objectName: "commentName"
                width: parent.width
                height: Math.max(implicitHeight, QORTheme.minTouchSize)
                placeholderText: QORTexts.get("PROMPT_NAME")
                text: screen.controller.name
                onTextEdited: screen.controller.name = text
            }
            ScrollView {
                width: parent.width
                height: body.height / 2
                TextArea {
                    id: commentField
                    objectName: "commentText"
                    placeholderText: QORTexts.get("PROMPT_COMMENT")
                    wrapMode: TextEdit.Wrap
                    EnterKey.type: Qt.EnterKeyGo
                    text: screen.controller.comment
                    onTextChanged: if (text !== screen.controller.comment) screen.controller.comment = text
                    // The text keeps clear of the box's border on every side.
                    padding: QORTheme.VAL_SPACE_2
                    background: Rectangle { border.color: QORTheme.whiteDark; color: QORTheme.white; radius: 2 }
                }
            }
            QORButtonBotttom {
                objectName: "commentSend"
                width: parent.width
                focusPolicy: Qt.NoFocus
                text: QORTexts.get("BUTTON_SEND")
                onClicked: screen.controller.send()
            }
        }
    }
}
