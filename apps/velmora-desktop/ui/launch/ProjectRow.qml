import QtQuick
import Velmora

// One project of the home view's list: a placeholder thumbnail, the name and
// when it changed. A click opens it; the Delete button over the right-hand
// "Open" hint asks to delete it.
Item {
    id: root
    property string name: ""
    property string modified: ""
    signal open_requested()
    signal delete_requested()

    // The Delete button takes the hover from the row's area beneath it.
    property bool delete_hovered: false
    readonly property bool hovered: touch.containsMouse || delete_hovered

    height: 52

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        radius: AppStore.theme.radius_popup
        border.width: 0
        color: root.hovered ? "#0AFFFFFF" : "#00000000"
    }

    // Cells placed directly (thumbnail, text, Open slot with 10 px gaps and
    // 8 / 10 px side padding): a list builds every row at once, and plain
    // positions keep that cheap.
    Rectangle {
        objectName: "thumbnail"
        x: AppStore.theme.space_8
        y: 9
        width: 56
        height: 34
        color: "#1C1C1C"
        border.width: AppStore.theme.hairline
        border.color: "#14FFFFFF"
        radius: AppStore.theme.radius_control
        LucideIcon {
            objectName: "thumbnailIcon"
            x: 20
            y: 9
            width: 16
            height: 16
            name: "clapperboard"
            tint: AppStore.theme.text_muted
        }
    }
    VelmoraText {
        id: name_text
        objectName: "nameText"
        x: AppStore.theme.space_8 + 56 + AppStore.theme.space_10
        y: (root.height - name_text.height - 2 - modified_text.height) / 2
        width: Math.max(0, root.width - x - 2 * AppStore.theme.space_10 - 64)
        text: root.name
        style: AppStore.theme.typography.body
        elide: Text.ElideRight
    }
    VelmoraText {
        id: modified_text
        objectName: "modifiedText"
        x: name_text.x
        y: name_text.y + name_text.height + 2
        width: name_text.width
        text: root.modified
        style: AppStore.theme.typography.caption
        color: AppStore.theme.text_muted
        elide: Text.ElideRight
    }
    VelmoraText {
        objectName: "openHint"
        x: root.width - AppStore.theme.space_10 - 64
        width: 64
        height: 52
        text: "Open"
        style: AppStore.theme.typography.label
        color: AppStore.theme.accent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        opacity: touch.containsMouse && !root.delete_hovered ? 1 : 0
    }

    MouseArea {
        id: touch
        objectName: "touch"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.open_requested()
    }

    Loader {
        id: delete_host
        objectName: "deleteButtonHost"
        x: root.width - 64 - AppStore.theme.space_10
        y: 12
        width: 64
        height: 28
        active: root.hovered
        sourceComponent: Item {
            Component.onDestruction: root.delete_hovered = false
            Rectangle {
                objectName: "deleteFace"
                anchors.fill: parent
                radius: AppStore.theme.radius_control
                border.width: 0
                color: delete_touch.containsMouse ? "#33E81123" : "#00000000"
            }
            VelmoraText {
                objectName: "deleteLabel"
                width: 64
                height: 28
                text: "Delete"
                style: AppStore.theme.typography.label
                color: "#FF6B6B"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                opacity: delete_touch.containsMouse ? 1 : 0
            }
            MouseArea {
                id: delete_touch
                objectName: "deleteTouch"
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onContainsMouseChanged: root.delete_hovered = containsMouse
                onClicked: root.delete_requested()
            }
        }
    }
}
