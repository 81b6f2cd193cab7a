import QtQuick
import QtQuick.Layouts
import Velmora

// A start action of the home view: an icon tile at the top, the title and a
// short explanation at the bottom; the whole card is one click target.
Rectangle {
    id: root
    property string title: ""
    property string description: ""
    property bool primary: false
    signal clicked()

    readonly property bool hovered: touch.containsMouse
    readonly property real inset: AppStore.theme.space_16

    implicitWidth: Math.max(40, title_text.implicitWidth, description_text.implicitWidth) + 2 * inset
    color: hovered ? AppStore.theme.surface_high : AppStore.theme.surface_raised
    border.width: AppStore.theme.hairline
    border.color: primary ? (hovered ? AppStore.theme.accent : "#24FFFFFF") : (hovered ? "#33FFFFFF" : "#14FFFFFF")
    radius: AppStore.theme.radius_dialog

    ColumnLayout {
        x: root.inset
        y: root.inset
        width: root.width - 2 * root.inset
        height: root.height - 2 * root.inset
        spacing: AppStore.theme.space_4

        Rectangle {
            id: tile
            objectName: "iconTile"
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            Layout.maximumHeight: 40
            Layout.minimumHeight: 40
            color: root.primary ? AppStore.theme.accent : "#12FFFFFF"
            radius: AppStore.theme.radius_popup
            LucideIcon {
                objectName: "icon"
                x: 10
                y: 10
                width: 20
                height: 20
                name: root.primary ? "plus" : "folder-open"
                tint: root.primary ? AppStore.theme.on_accent : AppStore.theme.text_secondary
            }
        }
        Item { Layout.fillHeight: true }
        VelmoraText {
            id: title_text
            objectName: "title"
            Layout.fillWidth: true
            text: root.title
            style: AppStore.theme.typography.title
        }
        VelmoraText {
            id: description_text
            objectName: "description"
            Layout.fillWidth: true
            text: root.description
            style: AppStore.theme.typography.caption
            color: AppStore.theme.text_secondary
            wrapMode: Text.WordWrap
        }
    }

    MouseArea {
        id: touch
        objectName: "touch"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
