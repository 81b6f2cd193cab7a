import QtQuick
import Velmora

// The assistant pane's panel; transcript and composer come with the assistant.
PaneFrame {
    objectName: "agentPanel"
    title: "Assistant"
    Item {
        objectName: "agentPanelBody"
        anchors.fill: parent
    }
}
