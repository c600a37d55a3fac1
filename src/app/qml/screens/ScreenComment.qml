import QtQuick
import QOR.Services

// The comment screen. Its content comes with its own issue; until then it shows its header only.
QORScreen {
    objectName: "ScreenComment"
    title: QORTexts.get("TITLE_COMMENT")
}
