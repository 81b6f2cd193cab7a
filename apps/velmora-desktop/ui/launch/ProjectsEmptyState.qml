import QtQuick
import Velmora

// Stands in for the project list while there are no projects.
Rectangle {
    id: root
    color: "transparent"
    border.width: AppStore.theme.hairline
    border.color: "#12FFFFFF"
    radius: AppStore.theme.radius_dialog
    implicitHeight: lines.implicitHeight
    implicitWidth: lines.implicitWidth

    Column {
        id: lines
        width: root.width
        anchors.verticalCenter: parent.verticalCenter
        spacing: AppStore.theme.space_4
        VelmoraText {
            objectName: "headline"
            width: parent.width
            text: "No projects yet"
            style: AppStore.theme.typography.body
            color: AppStore.theme.text_secondary
            horizontalAlignment: Text.AlignHCenter
        }
        VelmoraText {
            objectName: "hint"
            width: parent.width
            text: "New projects you create are saved automatically and appear here."
            style: AppStore.theme.typography.caption
            color: AppStore.theme.text_muted
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
