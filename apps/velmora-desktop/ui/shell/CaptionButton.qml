import QtQuick
import Velmora

// A window button of the system's own title bar: 44 px wide, a 14 px icon,
// red under the pointer when it closes.
Rectangle {
    id: root
    property string icon: ""
    property bool is_close: false
    signal clicked()

    implicitWidth: 44
    width: 44
    color: touch.containsMouse ? (is_close ? "#E81123" : "#14FFFFFF") : "#00000000"

    LucideIcon {
        objectName: "icon"
        x: 15
        y: (root.height - 14) / 2
        width: 14
        height: 14
        name: root.icon
        tint: (touch.containsMouse || root.is_close) ? AppStore.theme.text : AppStore.theme.text_secondary
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
}
