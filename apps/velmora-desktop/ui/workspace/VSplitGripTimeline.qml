import QtQuick
import Velmora

// The grip above the timeline: dragging up makes the timeline taller.
SplitGrip {
    height: AppStore.theme.grip_size
    vertical: true
    direction: -1
    max_pane_size: AppStore.theme.timeline_max_height
    min_pane_size: AppStore.theme.timeline_min_height
}
