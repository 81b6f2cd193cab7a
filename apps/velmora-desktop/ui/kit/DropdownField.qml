import QtQuick
import QtQuick.Layouts
import Velmora

// The field both dropdowns show: the shown text (muted while it stands for
// no choice), a chevron, and a click that asks for the list.
Rectangle {
    id: root
    property string shown_text: ""
    property bool muted: false
    signal clicked()

    height: 28
    implicitHeight: 28
    implicitWidth: value_label.implicitWidth + 12 + AppStore.theme.space_4 + 2 * AppStore.theme.space_8
    radius: AppStore.theme.radius_control
    color: field_touch.containsMouse ? "#232323" : "#1A1A1A"

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: AppStore.theme.space_8
        anchors.rightMargin: AppStore.theme.space_8
        spacing: AppStore.theme.space_4
        VelmoraText {
            id: value_label
            objectName: "valueLabel"
            Layout.fillWidth: true
            Layout.preferredHeight: 28
            text: root.shown_text
            color: root.muted ? AppStore.theme.text_muted : AppStore.theme.text
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
        Item {
            objectName: "chevronSlot"
            Layout.preferredWidth: 12
            Layout.maximumWidth: 12
            Layout.minimumWidth: 12
            Layout.preferredHeight: 28
            LucideIcon {
                objectName: "chevronIcon"
                y: 8
                width: 12
                height: 12
                name: "chevron-down"
                tint: AppStore.theme.text_muted
            }
        }
    }
    MouseArea {
        id: field_touch
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
}
