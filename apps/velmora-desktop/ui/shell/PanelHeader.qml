import QtQuick
import Velmora

// The 40 px bar at the top of a pane with the pane's title.
Rectangle {
    id: root
    property string title: ""

    height: 40
    color: AppStore.theme.surface_high

    Loader {
        objectName: "titleHost"
        active: root.title !== ""
        sourceComponent: VelmoraText {
            objectName: "title"
            x: AppStore.theme.space_16
            width: root.width - 2 * AppStore.theme.space_16
            height: 40
            text: root.title
            verticalAlignment: Text.AlignVCenter
            style: ({ size: 13, weight: 500, italic: false })
        }
    }
}
