import QtQuick
import Velmora

// The rounded panel every pane draws; `body` is where the pane's content
// goes, below an optional header.
Rectangle {
    id: root
    property string title: ""
    readonly property alias body: body_item
    default property alias content: body_item.data

    color: AppStore.theme.surface_raised
    radius: AppStore.theme.radius_panel
    clip: true

    PanelHeader {
        id: header
        objectName: "header"
        visible: root.title !== ""
        width: root.width
        title: root.title
    }
    Item {
        id: body_item
        objectName: "body"
        y: header.visible ? header.height : 0
        width: root.width
        height: Math.max(0, root.height - y)
    }
}
