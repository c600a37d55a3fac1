import QtQuick
import QOR.Services

// The QR entry screen. Its content comes with its own issue; until then it shows its header only.
QORScreen {
    objectName: "ScreenQR"
    title: Server.PUBLISHER
}
