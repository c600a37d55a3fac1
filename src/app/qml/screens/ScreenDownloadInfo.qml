import QtQuick
import QOR.Services

// The download help screen. Its content comes with its own issue; until then it shows its header only.
QORScreen {
    objectName: "ScreenDownloadInfo"
    title: QORTexts.get("DOWNLOAD_WATCH")
}
