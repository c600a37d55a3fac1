import QtQuick
import QOR.Services

// The downloaded questions of one source. Its content comes with its own issue; until then it shows its header only.
QORScreen {
    objectName: "ScreenDownloadedQuestionList"
    title: screenData && screenData.parent && screenData.parent.nm !== undefined ? String(screenData.parent.nm) : ""
}
