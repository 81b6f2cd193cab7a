import QtQuick
import Velmora

// One option of a dropdown's list: tinted under the pointer, marked when its
// text is the current value, and a click reports it.
Rectangle {
    id: root
    property string option_text: ""
    property int option_index: 0
    property bool is_current: false
    signal picked(string text)

    height: 26
    radius: AppStore.theme.radius_control
    color: is_current ? Qt.rgba(AppStore.theme.accent.r, AppStore.theme.accent.g, AppStore.theme.accent.b, 0.12)
                      : row_touch.containsMouse ? "#10FFFFFF" : "transparent"

    VelmoraText {
        objectName: "rowLabel"
        x: AppStore.theme.space_8
        width: root.width - 2 * AppStore.theme.space_8
        height: 26
        text: root.option_text
        color: root.is_current ? AppStore.theme.accent : AppStore.theme.text
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
    MouseArea {
        id: row_touch
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            root.picked(root.option_text)
            AppState.request_refocus()
        }
    }
}
