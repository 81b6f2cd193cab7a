import QtQuick
import Velmora

// Follows the pointer while a library item is dragged outside the timeline.
Rectangle {
    // The drag sources write window coordinates; this sits in the content
    // area, below the menu row.
    property real menu_row_height: 0
    color: "#C83A3A"
    radius: AppStore.theme.clip_radius
    x: AppState.library_drag_x - AppState.library_drag_grab_x
    y: AppState.library_drag_y - AppState.library_drag_grab_y - menu_row_height
    width: AppState.library_drag_width
    height: AppState.library_drag_height
}
