import QtQuick
import QtQuick.Layouts
import Velmora

// One entry of the launch screen's rail: a label, an optional badge at the
// right end, lit while it stands for the shown view or has the pointer.
Rectangle {
    id: root
    property string label: ""
    property string badge: ""
    property bool active: false
    signal clicked()

    readonly property bool hovered: touch.containsMouse

    height: 34
    radius: AppStore.theme.radius_popup
    border.width: 0
    color: active ? "#12FFFFFF" : (enabled && hovered ? "#0AFFFFFF" : "#00000000")

    RowLayout {
        id: row
        objectName: "row"
        x: 0
        width: root.width
        height: implicitHeight
        y: (root.height - height) / 2
        spacing: AppStore.theme.space_8

        VelmoraText {
            objectName: "label"
            Layout.leftMargin: AppStore.theme.space_10
            Layout.fillHeight: true
            text: root.label
            style: AppStore.theme.typography.label
            verticalAlignment: Text.AlignVCenter
            color: root.active ? AppStore.theme.accent
                               : root.enabled ? AppStore.theme.text : AppStore.theme.text_muted
        }
        Item {
            Layout.fillWidth: true
            Layout.rightMargin: root.badge === "" ? AppStore.theme.space_10 : 0
        }
        Loader {
            objectName: "badge"
            active: root.badge !== ""
            visible: active
            Layout.rightMargin: AppStore.theme.space_10
            Layout.fillHeight: true
            Layout.preferredWidth: item ? item.implicitWidth : 0
            sourceComponent: Rectangle {
                implicitWidth: badge_text.implicitWidth + 2 * AppStore.theme.space_8
                color: "#0FFFFFFF"
                radius: AppStore.theme.radius_control
                VelmoraText {
                    id: badge_text
                    objectName: "badgeText"
                    anchors.centerIn: parent
                    text: root.badge
                    style: AppStore.theme.typography.caption
                    color: AppStore.theme.text_muted
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }

    MouseArea {
        id: touch
        objectName: "touch"
        anchors.fill: parent
        enabled: root.enabled
        hoverEnabled: true
        cursorShape: root.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.clicked()
    }
}
