import QtQuick
import Velmora

// The library pane's panel. Its tabs and sections come with the library.
PaneFrame {
    objectName: "libraryPanel"
    Item {
        objectName: "libraryPanelBody"
        anchors.fill: parent
    }
}
