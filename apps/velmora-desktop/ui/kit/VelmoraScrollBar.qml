import QtQuick
import Velmora

// A thin bar whose thumb shows which part of a longer content is visible.
// It scrolls nothing itself: the host ties `offset` both ways to its
// viewport (0 at the start, negative when scrolled).
Rectangle {
    id: root

    property bool horizontal: false
    property real content_length: 0
    property real visible_length: 0
    property real offset: 0
    property bool hovered: false
    property bool dragging: false
    property color background: "transparent"
    property color thumb_color: AppStore.theme.scrollbar_thumb
    property color thumb_hover_color: AppStore.theme.scrollbar_thumb_hover
    property color thumb_pressed_color: AppStore.theme.scrollbar_thumb_pressed
    property real thumb_inset: AppStore.theme.scrollbar_thumb_width
    property real thumb_min_length: AppStore.theme.scrollbar_thumb_min
    property real thumb_radius: AppStore.theme.scrollbar_thumb_radius

    readonly property real thickness: horizontal ? height : width
    readonly property real track_length: horizontal ? width : height
    readonly property real thumb_length: ShellLogic.scrollbar_thumb_length(track_length, content_length,
                                                                          visible_length, thumb_min_length)
    readonly property real thumb_pos: ShellLogic.scrollbar_thumb_pos(track_length, content_length,
                                                                    visible_length, thumb_min_length, offset)
    readonly property real pointer_pos: horizontal ? touch.mouseX : touch.mouseY
    readonly property bool thumb_hovered: touch.containsMouse && pointer_pos >= thumb_pos
                                          && pointer_pos <= thumb_pos + thumb_length
    property real current_inset: (touch.containsMouse || touch.pressed) ? Math.max(thumb_inset - 1, 0) : thumb_inset
    property real drag_start_pos: 0
    property real drag_start_offset: 0

    color: background

    Behavior on current_inset {
        NumberAnimation { duration: 120; easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] }
    }

    Rectangle {
        id: thumb
        objectName: "thumb"
        radius: root.thumb_radius
        x: root.horizontal ? root.thumb_pos : root.current_inset
        y: root.horizontal ? root.current_inset : root.thumb_pos
        width: root.horizontal ? root.thumb_length : root.thickness - 2 * root.current_inset
        height: root.horizontal ? root.thickness - 2 * root.current_inset : root.thumb_length
        color: touch.pressed ? root.thumb_pressed_color
                             : root.thumb_hovered ? root.thumb_hover_color : root.thumb_color
        Behavior on color {
            ColorAnimation { duration: 120; easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] }
        }
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        enabled: root.enabled
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        onContainsMouseChanged: root.hovered = containsMouse
        onPressedChanged: root.dragging = pressed
        onPressed: (mouse) => {
            const pos = root.horizontal ? mouse.x : mouse.y
            root.offset = ShellLogic.scrollbar_press(root.track_length, root.content_length, root.visible_length,
                                                     root.thumb_min_length, root.offset, pos)
            root.drag_start_pos = pos
            root.drag_start_offset = root.offset
        }
        onPositionChanged: (mouse) => {
            if (!pressed)
                return
            const pos = root.horizontal ? mouse.x : mouse.y
            root.offset = ShellLogic.scrollbar_drag(root.track_length, root.content_length, root.visible_length,
                                                    root.thumb_min_length, root.offset, root.drag_start_offset,
                                                    root.drag_start_pos, pos)
        }
    }
}
