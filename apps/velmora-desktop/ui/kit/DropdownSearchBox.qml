import QtQuick
import Velmora

// The search field at the top of a searchable dropdown's list; its text is
// the dropdown's filter text.
FieldFrame {
    id: root
    property string text: ""
    property real scroll_x: 0
    readonly property real area_width: width - 2 * AppStore.theme.space_8
    readonly property alias input: search_input

    height: 26
    focused: search_input.activeFocus
    hovered: search_touch.containsMouse

    MouseArea {
        id: search_touch
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.IBeamCursor
        onClicked: search_input.forceActiveFocus()
    }
    Item {
        x: AppStore.theme.space_8
        width: root.area_width
        height: 26
        clip: true
        TextInput {
            id: search_input
            objectName: "searchInput"
            readonly property real input_width: Math.max(contentWidth, Math.max(0, root.area_width - 1))
            x: Math.min(0, Math.max(root.area_width - input_width - 1, root.scroll_x))
            width: input_width
            height: 26
            text: root.text
            onTextEdited: root.text = text
            font.family: AppStore.theme.typography.family
            font.pixelSize: AppStore.theme.typography.body.size
            font.weight: AppStore.theme.typography.body.weight
            color: AppStore.theme.text
            selectionColor: Qt.rgba(AppStore.theme.accent.r, AppStore.theme.accent.g, AppStore.theme.accent.b,
                                    AppStore.theme.accent.a * 0.33)
            selectedTextColor: AppStore.theme.text
            verticalAlignment: TextInput.AlignVCenter
            cursorDelegate: Rectangle {
                width: 1
                color: AppStore.theme.text
                visible: search_input.cursorVisible
            }
            Accessible.role: Accessible.EditableText
            Accessible.name: "Filter options"
            Accessible.description: "Search"
            onActiveFocusChanged: if (!activeFocus) root.scroll_x = 0
            onCursorRectangleChanged: {
                const cx = cursorRectangle.x
                if (x + cx < 0)
                    root.scroll_x = -cx
                else if (x + cx > root.area_width - 1)
                    root.scroll_x = root.area_width - cx - 1
            }
        }
    }
    VelmoraText {
        objectName: "searchPlaceholder"
        x: AppStore.theme.space_8
        width: root.area_width
        height: 26
        text: search_input.text === "" && search_input.preeditText === "" ? "Search" : ""
        color: AppStore.theme.text_muted
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        accessible_role: Accessible.NoRole
    }
}
