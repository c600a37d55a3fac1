import QtQuick
import QOR.Services

// The question list of one source. Its content comes with its own issue; until then it shows its header only.
QORScreen {
    objectName: "ScreenQuestionList"
    title: screenData && screenData.nm !== undefined ? String(screenData.nm) : ""
}
