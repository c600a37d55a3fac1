import QtQuick
import QOR.Services

// The catalogue code screen. Its content comes with its own issue; until then it shows its header only.
QORScreen {
    objectName: "ScreenCode"
    title: Server.PUBLISHER
}
