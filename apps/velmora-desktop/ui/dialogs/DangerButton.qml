import QtQuick
import Velmora

// The red button of a destructive answer: 26 px high, 16 px either side of
// its white label; the same colours in every theme.
Rectangle {
    id: root
    property string text: ""
    signal clicked()

    readonly property bool hovered: touch.containsMouse

    implicitWidth: label.implicitWidth + 2 * AppStore.theme.space_16
    implicitHeight: 26
    width: implicitWidth
    height: 26
    radius: AppStore.theme.radius_control
    border.width: 0
    color: hovered ? "#D6453F" : "#C83A3A"

    VelmoraText {
        id: label
        objectName: "label"
        anchors.fill: parent
        text: root.text
        style: AppStore.theme.typography.label
        color: "#FFFFFF"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    MouseArea {
        id: touch
        objectName: "touch"
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
}
