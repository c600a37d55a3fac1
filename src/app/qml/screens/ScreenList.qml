import QtQuick
import QOR.Services

// The source list (the catalogue). Its content comes with its own issue; until then it shows its header only.
QORScreen {
    objectName: "ScreenList"
    title: Server.PUBLISHER
}
