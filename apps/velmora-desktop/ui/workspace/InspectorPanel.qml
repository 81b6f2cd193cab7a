import QtQuick
import Velmora

// The inspector pane's panel; the inspectors come with their own work.
PaneFrame {
    objectName: "inspectorPanel"
    title: "Inspector"
    Item {
        objectName: "inspectorPanelBody"
        anchors.fill: parent
    }
}
