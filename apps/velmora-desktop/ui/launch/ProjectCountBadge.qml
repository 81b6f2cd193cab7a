import QtQuick
import Velmora

// The pill beside "Your projects" with the number of projects.
Rectangle {
    id: root
    property int count: EditorStore.projects ? EditorStore.projects.count : 0

    implicitWidth: count_text.implicitWidth + 2 * AppStore.theme.space_8
    implicitHeight: count_text.implicitHeight
    color: "#0FFFFFFF"
    radius: AppStore.theme.radius_control
    border.width: 0

    VelmoraText {
        id: count_text
        objectName: "countText"
        x: (root.width - width) / 2
        y: (root.height - height) / 2
        text: String(root.count)
        style: AppStore.theme.typography.caption
        color: AppStore.theme.text_secondary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
