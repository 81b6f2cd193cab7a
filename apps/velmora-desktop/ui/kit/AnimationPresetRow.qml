import QtQuick
import Velmora

// One preset of the animation dropdown's list; reports its identifier.
Rectangle {
    id: root
    property string preset_id: ""
    property string label: ""
    property bool is_current: false
    signal picked(string id)

    height: 26
    radius: AppStore.theme.radius_control
    color: is_current ? Qt.rgba(AppStore.theme.accent.r, AppStore.theme.accent.g, AppStore.theme.accent.b, 0.12)
                      : row_touch.containsMouse ? "#10FFFFFF" : "transparent"

    VelmoraText {
        objectName: "rowLabel"
        x: AppStore.theme.space_8
        width: root.width - 2 * AppStore.theme.space_8
        height: 26
        text: root.label
        color: root.is_current ? AppStore.theme.accent : AppStore.theme.text
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
    MouseArea {
        id: row_touch
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            root.picked(root.preset_id)
            AppState.request_refocus()
        }
    }
}
