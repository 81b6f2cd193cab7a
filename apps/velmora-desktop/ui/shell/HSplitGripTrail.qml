import QtQuick
import Velmora

// The grip at the left edge of a pane to its right: dragging left widens it.
SplitGrip {
    width: AppStore.theme.grip_size
    direction: -1
}
