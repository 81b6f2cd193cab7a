import QtQuick
import Velmora

// The look both dropdown lists share: a 26 px row, tinted under the pointer,
// marked in the accent colour while current. A click hands the keyboard back
// to the window after `clicked` has run.
Rectangle {
    id: root
    property string label: ""
    property bool is_current: false
    signal clicked()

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
            root.clicked()
            AppState.request_refocus()
        }
    }
}
