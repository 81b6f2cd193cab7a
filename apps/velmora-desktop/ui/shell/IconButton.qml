import QtQuick
import QtQuick.Layouts
import Velmora

// The title bar's 28 x 26 icon button; lit marks a pane that is shown.
Item {
    id: root
    property string icon: ""
    property bool lit: false
    signal clicked()

    Layout.preferredWidth: 28
    Layout.maximumWidth: 28
    Layout.fillHeight: true

    Rectangle {
        objectName: "buttonFace"
        y: (root.height - 26) / 2
        width: 28
        height: 26
        radius: AppStore.theme.radius_control
        color: (touch.containsMouse || root.lit) ? "#14FFFFFF" : "transparent"
        LucideIcon {
            objectName: "icon"
            x: 6
            y: 5
            width: 16
            height: 16
            name: root.icon
            tint: root.lit ? AppStore.theme.accent
                           : touch.containsMouse ? AppStore.theme.text : AppStore.theme.text_secondary
        }
        MouseArea {
            id: touch
            anchors.fill: parent
            hoverEnabled: true
            onClicked: root.clicked()
        }
    }
}
