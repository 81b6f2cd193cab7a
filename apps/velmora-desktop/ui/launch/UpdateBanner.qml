import QtQuick
import Velmora

// The rail's note that a newer version exists; a click asks for its
// download page.
Rectangle {
    id: root
    readonly property bool hovered: touch.containsMouse

    implicitHeight: 30
    height: 30
    radius: AppStore.theme.radius_control
    color: Qt.rgba(AppStore.theme.accent.r, AppStore.theme.accent.g, AppStore.theme.accent.b, hovered ? 0.22 : 0.14)

    VelmoraText {
        objectName: "text"
        x: AppStore.theme.space_10
        width: root.width - 2 * AppStore.theme.space_10
        height: 30
        text: "Update available \u2014 " + UpdateBackend.version
        style: AppStore.theme.typography.caption
        color: AppStore.theme.accent
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    MouseArea {
        id: touch
        objectName: "touch"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: UpdateBackend.open_update()
    }
}
