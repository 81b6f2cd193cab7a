import QtQuick
import Velmora

// The project's name in the middle of the title bar, edited in place:
// Return renames, leaving the field renames only when the text changed,
// Escape abandons the edit.
FieldFrame {
    id: root
    property string display_name: ""
    property string name_at_edit_start: input.text
    property real name_scroll: 0
    readonly property real visible_width: Math.max(280 - 2 * AppStore.theme.space_8, 0)
    readonly property alias input: input

    width: 280
    height: 28
    focused: input.activeFocus
    hovered: touch.containsMouse

    function rename(text) {
        EditorStore.on_rename_project(text)
        input.text = root.display_name
    }

    onDisplay_nameChanged: {
        if (!input.activeFocus)
            input.text = display_name
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.IBeamCursor
        onClicked: input.forceActiveFocus()
    }

    Item {
        id: text_box
        x: AppStore.theme.space_8
        width: root.visible_width
        height: 28
        clip: true

        TextInput {
            id: input
            objectName: "projectNameInput"
            readonly property real field_width: Math.max(contentWidth, Math.max(root.visible_width - 1, 0))
            x: Math.min(Math.max(root.visible_width - field_width - 1, root.name_scroll), 0)
            width: field_width
            height: 28
            text: root.display_name
            font.family: AppStore.theme.typography.family
            font.pixelSize: AppStore.theme.typography.body.size
            font.weight: AppStore.theme.typography.body.weight
            color: AppStore.theme.text
            selectionColor: Qt.rgba(AppStore.theme.accent.r, AppStore.theme.accent.g, AppStore.theme.accent.b,
                                    AppStore.theme.accent.a * 0.33)
            selectedTextColor: AppStore.theme.text
            horizontalAlignment: TextInput.AlignHCenter
            verticalAlignment: TextInput.AlignVCenter
            cursorDelegate: Rectangle {
                width: 1
                color: AppStore.theme.text
                visible: input.cursorVisible
            }
            Accessible.role: Accessible.EditableText
            Accessible.name: "Project title"
            Accessible.description: ""

            onActiveFocusChanged: {
                if (activeFocus) {
                    root.name_at_edit_start = text
                    return
                }
                const typed = text
                const unchanged = typed === root.name_at_edit_start
                if (unchanged)
                    text = root.display_name
                else
                    root.rename(typed)
                root.name_at_edit_start = text
                root.name_scroll = 0
            }
            onAccepted: {
                const typed = text
                root.name_at_edit_start = typed
                root.rename(typed)
                root.name_at_edit_start = text
                AppState.request_refocus()
            }
            Keys.onEscapePressed: (event) => {
                text = root.name_at_edit_start
                root.name_scroll = 0
                text = root.display_name
                AppState.request_refocus()
                event.accepted = true
            }
            onCursorRectangleChanged: {
                const cx = cursorRectangle.x
                if (x + cx < 0)
                    root.name_scroll = -cx
                else if (x + cx > root.visible_width - 1)
                    root.name_scroll = root.visible_width - cx - 1
            }
        }
    }
}
