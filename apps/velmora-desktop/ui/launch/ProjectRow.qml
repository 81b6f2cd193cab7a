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

    // Shared by every row of the list, which resolves them once: the three
    // texts' fonts and the thumbnail's tinted icon.
    required property font name_font
    required property font modified_font
    required property font hint_font
    required property url icon_source

    height: 52
    Accessible.role: Accessible.Button
    Accessible.name: root.name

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
        Image {
            objectName: "thumbnailIcon"
            x: 20
            y: 9
            width: 16
            height: 16
            source: root.icon_source
            sourceSize.width: 16
            sourceSize.height: 16
        }
    }
    // Plain texts styled like the kit's: a row needs neither its tooltip
    // host nor an accessible node per text (the row itself is one). A list
    // builds every row at once, so each object saved counts 200 times.
    Text {
        id: name_text
        objectName: "nameText"
        x: AppStore.theme.space_8 + 56 + AppStore.theme.space_10
        y: (root.height - name_text.height - 2 - modified_text.height) / 2
        width: Math.max(0, root.width - x - 2 * AppStore.theme.space_10 - 64)
        text: root.name
        textFormat: Text.PlainText
        color: AppStore.theme.text
        font: root.name_font
        elide: Text.ElideRight
    }
    Text {
        id: modified_text
        objectName: "modifiedText"
        x: name_text.x
        y: name_text.y + name_text.height + 2
        width: name_text.width
        text: root.modified
        textFormat: Text.PlainText
        color: AppStore.theme.text_muted
        font: root.modified_font
        elide: Text.ElideRight
    }
    Text {
        objectName: "openHint"
        x: root.width - AppStore.theme.space_10 - 64
        width: 64
        height: 52
        // Hidden, it has no text to lay out and nothing to draw.
        text: visible ? "Open" : ""
        textFormat: Text.PlainText
        color: AppStore.theme.accent
        font: root.hint_font
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        opacity: touch.containsMouse && !root.delete_hovered ? 1 : 0
        visible: opacity > 0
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
