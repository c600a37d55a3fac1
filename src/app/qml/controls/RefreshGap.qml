pragma ComponentBehavior: Bound
import QtQuick
import QOR

// The gap above a list's rows while the list refreshes; the list's screen sets `open`. A file of
// its own, made with Qt.createComponent: Qt 6.4's ListView cannot instantiate a bound header.
Item {
    property bool open: false
    width: ListView.view ? ListView.view.width : 0
    height: open ? QORTheme.minTouchSize : 0
}
