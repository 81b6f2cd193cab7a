import QtQuick
import Velmora

// The scroll area's vertical bar: tied both ways to the area's position,
// taking the pointer only while the area shows or uses it.
VelmoraScrollBar {
    id: bar
    property Item area
    objectName: "verticalBar"
    width: AppStore.theme.scrollbar_size
    height: area ? area.visible_height : 0
    enabled: area ? area.bars_active : false
    content_length: area ? area.content_height : 0
    visible_length: area ? area.visible_height : 0
    background: AppStore.theme.scrollbar_track
    Binding on offset { value: bar.area ? bar.area.viewport_y : 0; restoreMode: Binding.RestoreNone }
    onOffsetChanged: {
        if (area && offset !== area.viewport_y)
            area.set_viewport_y(offset)
    }
    onHoveredChanged: if (area) area.v_bar_hovered = hovered
    onDraggingChanged: if (area) area.v_bar_dragging = dragging
}
