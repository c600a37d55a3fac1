pragma ComponentBehavior: Bound
import QtQuick

// The navigator's transitions by name. Every enter transition sets all the properties that any
// transition moves, so a screen that left one way comes back whole another way.
QtObject {
    id: root
    required property Item view
    readonly property int duration: 420

    function enterFor(name) {
        switch (name) {
        case "cube-left": return cubeLeftEnter
        case "cube-right": return cubeRightEnter
        case "iris-open": return irisOpenEnter
        case "iris-close": return stillEnter
        case "cover-up": return coverUpEnter
        case "reveal-down": return stillEnter
        case "slide-left": return slideLeftEnter
        case "slide-right": return slideRightEnter
        }
        return stillEnter
    }
    function exitFor(name) {
        switch (name) {
        case "cube-left": return cubeLeftExit
        case "cube-right": return cubeRightExit
        case "iris-open": return stillExit
        case "iris-close": return irisCloseExit
        case "cover-up": return stillExit
        case "reveal-down": return revealDownExit
        case "slide-left": return slideLeftExit
        case "slide-right": return slideRightExit
        }
        return stillExit
    }

    // Cube turning to the left: the old face turns away about its right edge while the new one
    // turns in about its left edge; turning to the right mirrors it.
    property Transition cubeLeftEnter: Transition {
        PropertyAction { property: "z"; value: 1 }
        PropertyAction { property: "y"; value: 0 }
        PropertyAction { property: "iris"; value: 1 }
        PropertyAction { property: "turnOriginX"; value: 0 }
        ParallelAnimation {
            NumberAnimation { property: "x"; from: root.view.width; to: 0; duration: root.duration; easing.type: Easing.InOutQuad }
            NumberAnimation { property: "turn"; from: 90; to: 0; duration: root.duration; easing.type: Easing.InOutQuad }
        }
    }
    property Transition cubeLeftExit: Transition {
        PropertyAction { property: "z"; value: 0 }
        PropertyAction { property: "turnOriginX"; value: root.view.width }
        ParallelAnimation {
            NumberAnimation { property: "x"; from: 0; to: -root.view.width; duration: root.duration; easing.type: Easing.InOutQuad }
            NumberAnimation { property: "turn"; from: 0; to: -90; duration: root.duration; easing.type: Easing.InOutQuad }
        }
    }
    property Transition cubeRightEnter: Transition {
        PropertyAction { property: "z"; value: 1 }
        PropertyAction { property: "y"; value: 0 }
        PropertyAction { property: "iris"; value: 1 }
        PropertyAction { property: "turnOriginX"; value: root.view.width }
        ParallelAnimation {
            NumberAnimation { property: "x"; from: -root.view.width; to: 0; duration: root.duration; easing.type: Easing.InOutQuad }
            NumberAnimation { property: "turn"; from: -90; to: 0; duration: root.duration; easing.type: Easing.InOutQuad }
        }
    }
    property Transition cubeRightExit: Transition {
        PropertyAction { property: "z"; value: 0 }
        PropertyAction { property: "turnOriginX"; value: 0 }
        ParallelAnimation {
            NumberAnimation { property: "x"; from: 0; to: root.view.width; duration: root.duration; easing.type: Easing.InOutQuad }
            NumberAnimation { property: "turn"; from: 0; to: 90; duration: root.duration; easing.type: Easing.InOutQuad }
        }
    }

    // Iris: the new screen opens from a growing circle in the middle; closing shrinks the old one away.
    property Transition irisOpenEnter: Transition {
        PropertyAction { property: "z"; value: 1 }
        PropertyAction { property: "x"; value: 0 }
        PropertyAction { property: "y"; value: 0 }
        PropertyAction { property: "turn"; value: 0 }
        NumberAnimation { property: "iris"; from: 0; to: 1; duration: root.duration; easing.type: Easing.InOutQuad }
    }
    property Transition irisCloseExit: Transition {
        PropertyAction { property: "z"; value: 1 }
        NumberAnimation { property: "iris"; from: 1; to: 0; duration: root.duration; easing.type: Easing.InOutQuad }
    }

    // Cover from below and reveal downwards.
    property Transition coverUpEnter: Transition {
        PropertyAction { property: "z"; value: 1 }
        PropertyAction { property: "x"; value: 0 }
        PropertyAction { property: "turn"; value: 0 }
        PropertyAction { property: "iris"; value: 1 }
        NumberAnimation { property: "y"; from: root.view.height; to: 0; duration: root.duration; easing.type: Easing.OutCubic }
    }
    property Transition revealDownExit: Transition {
        PropertyAction { property: "z"; value: 1 }
        NumberAnimation { property: "y"; from: 0; to: root.view.height; duration: root.duration; easing.type: Easing.InCubic }
    }

    // Slides.
    property Transition slideLeftEnter: Transition {
        PropertyAction { property: "z"; value: 1 }
        PropertyAction { property: "y"; value: 0 }
        PropertyAction { property: "turn"; value: 0 }
        PropertyAction { property: "iris"; value: 1 }
        NumberAnimation { property: "x"; from: root.view.width; to: 0; duration: root.duration; easing.type: Easing.InOutQuad }
    }
    property Transition slideLeftExit: Transition {
        PropertyAction { property: "z"; value: 0 }
        NumberAnimation { property: "x"; from: 0; to: -root.view.width; duration: root.duration; easing.type: Easing.InOutQuad }
    }
    property Transition slideRightEnter: Transition {
        PropertyAction { property: "z"; value: 1 }
        PropertyAction { property: "y"; value: 0 }
        PropertyAction { property: "turn"; value: 0 }
        PropertyAction { property: "iris"; value: 1 }
        NumberAnimation { property: "x"; from: -root.view.width; to: 0; duration: root.duration; easing.type: Easing.InOutQuad }
    }
    property Transition slideRightExit: Transition {
        PropertyAction { property: "z"; value: 0 }
        NumberAnimation { property: "x"; from: 0; to: root.view.width; duration: root.duration; easing.type: Easing.InOutQuad }
    }

    // A screen that stays put under one that moves.
    property Transition stillEnter: Transition {
        PropertyAction { property: "z"; value: 0 }
        PropertyAction { property: "x"; value: 0 }
        PropertyAction { property: "y"; value: 0 }
        PropertyAction { property: "turn"; value: 0 }
        PropertyAction { property: "iris"; value: 1 }
        PauseAnimation { duration: root.duration }
    }
    property Transition stillExit: Transition {
        PropertyAction { property: "z"; value: 0 }
        PauseAnimation { duration: root.duration }
    }
}
