pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QOR

// The search field of a list: prompt, the "search" icon at 30 %, and the suggestion pop-up under
// the field, as wide as the field, each suggestion wrapped over as many lines as it needs. The
// logic (delay, minimum length, matching) is the QORAutoComplete object given as model.
Item {
    id: field
    property QORAutoComplete model: null
    implicitHeight: QORTheme.minTouchSize
    signal resized()
    onWidthChanged: resized()
    onHeightChanged: resized()

    function giveUpFocus() { input.focus = false }
    // The back key's press with the suggestions open: it closes them and does nothing else.
    function closeSuggestions() {
        if (!field.model || !field.model.popupOpen)
            return false
        field.model.dismiss()
        return true
    }

    QORIcon {
        id: icon
        name: "search"
        opacity: 0.3
        anchors.left: parent.left
        anchors.leftMargin: QORTheme.VAL_SPACE_1
        anchors.verticalCenter: parent.verticalCenter
    }
    TextField {
        id: input
        objectName: "searchInput"
        height: Math.max(implicitHeight, QORTheme.minTouchSize)
        anchors.left: icon.right
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        placeholderText: field.model ? field.model.prompt : ""
        text: field.model ? field.model.text : ""
        onTextEdited: if (field.model) field.model.text = text
        font.capitalization: Font.MixedCase
        inputMethodHints: Qt.ImhNoPredictiveText
    }
    Connections {
        target: field.model
        function onPopupClosed() { input.focus = false }
        // Opened and closed by the model; a binding on visible would break at the first dismissal.
        function onPopupOpenChanged() {
            if (field.model.popupOpen)
                popup.open()
            else
                popup.close()
        }
    }
    Popup {
        id: popup
        objectName: "suggestions"
        y: field.height
        width: field.width
        padding: 0
        height: Math.min(list.contentHeight, (field.Window.height > 0 ? field.Window.height / 2 : 300))
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        onClosed: if (field.model && field.model.popupOpen) field.model.dismiss()
        contentItem: ListView {
            id: list
            clip: true
            model: field.model ? field.model.suggestions : []
            boundsBehavior: Flickable.StopAtBounds
            delegate: ItemDelegate {
                id: suggestion
                required property var modelData
                required property int index
                width: list.width
                padding: QORTheme.VAL_SPACE_1
                contentItem: Label {
                    text: suggestion.modelData
                    wrapMode: Text.Wrap
                    color: QORTheme.black
                }
                onClicked: field.model.pick(suggestion.index)
            }
        }
    }
}
