import QtQuick
import Velmora

// The frame every text field of the UI shares: darker while focused with an
// accent border, a faint border otherwise, both fading over 120 ms.
Rectangle {
    property bool focused: false
    property bool hovered: false

    radius: AppStore.theme.radius_control
    border.width: 1
    border.color: focused ? AppStore.theme.accent : "#14FFFFFF"
    color: focused ? "#202020" : hovered ? "#1E1E1E" : "#1A1A1A"
    clip: true
    Behavior on color {
        ColorAnimation { duration: 120; easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] }
    }
    Behavior on border.color {
        ColorAnimation { duration: 120; easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] }
    }
}
