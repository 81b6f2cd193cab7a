import QtQuick
import Velmora

// The grip at the right edge of a pane to its left: dragging right widens it.
SplitGrip {
    width: AppStore.theme.grip_size
    direction: 1
}
