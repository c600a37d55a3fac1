import QtQuick
import QOR.Services

// The solution screen. Its content comes with its own issue; until then it shows its header only.
QORScreen {
    objectName: "ScreenSolution"
    title: Server.PUBLISHER
}
