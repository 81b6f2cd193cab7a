import QtQuick
import Velmora

// A dialog's 26 px button, 16 px either side of its label: outlined, or
// filled with the accent colour.
Rectangle {
    id: root
    property string text: ""
    property bool accent: false
    signal clicked()

    readonly property bool hovered: touch.containsMouse

    implicitWidth: label.implicitWidth + 2 * AppStore.theme.space_16
    implicitHeight: 26
    width: implicitWidth
    height: 26
    opacity: enabled ? 1 : 0.35
    radius: AppStore.theme.radius_control
    border.width: accent ? 0 : 1
    border.color: "#22FFFFFF"
    color: accent ? (hovered ? AppStore.theme.accent_hover : AppStore.theme.accent)
                  : (hovered && enabled ? "#14FFFFFF" : "#00000000")

    VelmoraText {
        id: label
        objectName: "label"
        anchors.fill: parent
        text: root.text
        style: AppStore.theme.typography.label
        color: root.accent ? AppStore.theme.on_accent : AppStore.theme.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    MouseArea {
        id: touch
        objectName: "touch"
        anchors.fill: parent
        enabled: root.enabled
        hoverEnabled: true
        onClicked: root.clicked()
    }
}
