import QtQuick
import Velmora

// The timeline pane's panel frame: toolbar row, the graph editor's area while
// it is open, the ruler row and the tracks area. The tracks area gives up
// the graph area's height, so no lane is ever pushed out of reach.
PaneFrame {
    id: root
    objectName: "timelinePanel"

    readonly property real graph_height: GraphBackend.visible ? 180 : 0
    readonly property real tracks_height: Math.max(0, height - AppStore.theme.bar_height - 30 - graph_height)

    Item {
        objectName: "timelineToolbarRow"
        width: root.width
        height: AppStore.theme.bar_height
    }
    Item {
        objectName: "timelineGraphArea"
        y: AppStore.theme.bar_height
        width: root.width
        height: root.graph_height
        clip: true
    }
    Item {
        objectName: "timelineRulerRow"
        y: AppStore.theme.bar_height + root.graph_height
        width: root.width
        height: 30
        Item {
            objectName: "timelineRulerCorner"
            width: 100
            height: 30
        }
        Item {
            objectName: "timelineRulerColumn"
            x: 160
            width: Math.max(0, root.width - 160)
            height: 30
        }
    }
    Item {
        objectName: "timelineTracksArea"
        y: AppStore.theme.bar_height + root.graph_height + 30
        width: root.width
        height: root.tracks_height
        Item {
            objectName: "timelineHeaderColumn"
            width: 100
            height: parent.height
        }
        Item {
            objectName: "timelineLanesColumn"
            x: 160
            width: Math.max(0, root.width - 160)
            height: parent.height
        }
    }
}
