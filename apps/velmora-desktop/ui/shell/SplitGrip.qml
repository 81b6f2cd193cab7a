import QtQuick
import Velmora

// The drag logic the split grips share: a press records the pane size and
// the pointer's window coordinate; every move while the left button is held
// writes the new size once, kept between the minimum and `max_pane_size`.
Rectangle {
    id: root
    property real pane_size: 0
    property real max_pane_size: AppStore.theme.pane_max_width
    property real min_pane_size: AppStore.theme.pane_min_width
    property bool vertical: false
    // +1: moving the pointer right (down) widens the pane; -1: the opposite.
    property int direction: 1
    property real drag_start_size: 0
    property real drag_start_pointer: 0
    readonly property bool active: touch.containsMouse || touch.pressed

    color: active ? AppStore.theme.grip_active : AppStore.theme.grip

    function window_coordinate(mouse) {
        const p = touch.mapToItem(null, mouse.x, mouse.y)
        return vertical ? p.y : p.x
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        cursorShape: root.vertical ? Qt.SizeVerCursor : Qt.SizeHorCursor
        onPressed: (mouse) => {
            root.drag_start_size = root.pane_size
            root.drag_start_pointer = root.window_coordinate(mouse)
        }
        onPositionChanged: (mouse) => {
            if (!pressed)
                return
            const delta = root.window_coordinate(mouse) - root.drag_start_pointer
            let size = root.drag_start_size + root.direction * delta
            if (root.min_pane_size > size)
                size = root.min_pane_size
            if (size > root.max_pane_size)
                size = root.max_pane_size
            root.pane_size = size
        }
    }
}
