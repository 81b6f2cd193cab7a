import QtQuick
import Velmora

// Follows the pointer while a transition is dragged outside the timeline.
Rectangle {
    property real menu_row_height: 0
    color: "#C84A8F"
    radius: AppStore.theme.clip_radius
    x: AppState.transition_drag_x - AppState.transition_drag_grab_x
    y: AppState.transition_drag_y - AppState.transition_drag_grab_y - menu_row_height
    width: AppState.transition_drag_width
    height: AppState.transition_drag_height
}
