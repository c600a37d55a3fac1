import QtQuick
import QOR.Services

// The downloaded content screen. Its content comes with its own issue; until then it shows its header only.
QORScreen {
    objectName: "ScreenDownloadedList"
    title: QORTexts.get("BUTTON_DOWNLOADED")
}
