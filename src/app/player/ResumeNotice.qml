pragma ComponentBehavior: Bound
import QtQuick
import QOR

// Over the canvas when a lesson opens where the student left it: the notice and the control that
// starts it again. It fades out once the resume object hides it.
Rectangle {
    id: notice

    property LessonResume resume: null
    property QORTheme theme: null
    // The widest the notice may be.
    property real maxWidth: 400
    readonly property string fontFamily: theme ? theme.fontFamily : "Quicksand"
    readonly property color brand: theme ? theme.brand : "#D8737F"

    objectName: "resumeNotice"
    radius: 6
    color: "#E6212121"
    opacity: resume && resume.noticeShown ? 1 : 0
    visible: opacity > 0
    Behavior on opacity {
        NumberAnimation { duration: 400 }
    }
    width: row.implicitWidth + 24
    height: row.implicitHeight + 16

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 14

        Text {
            id: message
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, notice.maxWidth - 24 - row.spacing - restart.width)
            text: notice.resume ? notice.resume.noticeText : ""
            color: "white"
            wrapMode: Text.Wrap
            font.family: notice.fontFamily
            font.pixelSize: 14
            textFormat: Text.PlainText
        }
        Rectangle {
            id: restart
            objectName: "resumeRestart"
            anchors.verticalCenter: parent.verticalCenter
            color: area.pressed ? Qt.darker(notice.brand, 1.2) : notice.brand
            radius: 4
            width: label.implicitWidth + 20
            height: Math.max(label.implicitHeight + 12, 32)

            Text {
                id: label
                anchors.centerIn: parent
                text: notice.resume ? notice.resume.restartText : ""
                color: "white"
                font.family: notice.fontFamily
                font.pixelSize: 14
                font.bold: true
                textFormat: Text.PlainText
            }
            MouseArea {
                id: area
                anchors.fill: parent
                enabled: notice.resume !== null && notice.resume.noticeShown
                onClicked: notice.resume.restart()
            }
        }
    }
}
