pragma ComponentBehavior: Bound
import QtQuick
import QOR

// The coloured band of the entry screens: the publisher colour at the top corners, that colour
// minus 3500 on the packed 24-bit value at the bottom ones.
Rectangle {
    gradient: Gradient {
        GradientStop { position: 0; color: QORTheme.brand }
        GradientStop { position: 1; color: QORTheme.brandBandBottom }
    }
}
