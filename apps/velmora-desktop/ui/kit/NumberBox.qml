import QtQuick
import Velmora

// A compact numeric entry: shows `value` rounded to a whole number and
// reports a confirmed text that reads as a finite number through
// `committed`. It never writes `value` itself.
Item {
    id: root

    property real value: 0
    property string label: ""
    property url icon
    property bool show_icon: false
    property string accessible_label: label + " value"

    signal committed(real number)
    signal text_edited(string text)
    signal editing_started()

    readonly property string value_text: ShellLogic.whole_number_text(value)
    readonly property real text_area_width: Math.max(68 - AppStore.theme.space_4, 0)
    property string edit_start_text: value_input.text
    property real scroll_offset: 0
    readonly property bool editing: value_input.activeFocus
    // True while the box itself writes the field; any other change of the
    // text (typing, pasting, an assistive tool's set-value) is the user's.
    property bool showing_text: false

    width: 92
    height: 28
    implicitHeight: 28

    function show_text(text) {
        showing_text = true
        value_input.text = text
        showing_text = false
    }

    function commit_text(text) {
        const number = ShellLogic.read_number(text)
        if (number !== undefined)
            root.committed(number)
        show_text(root.value_text)
    }

    function cancel_edit() {
        show_text(root.value_text)
        AppState.request_refocus()
    }

    onValue_textChanged: {
        if (!value_input.activeFocus)
            show_text(value_text)
    }
    Component.onCompleted: show_text(value_text)

    FieldFrame {
        id: box_frame
        objectName: "boxFrame"
        width: 92
        height: 28
        focused: value_input.activeFocus
        hovered: box_touch.containsMouse

        MouseArea {
            id: box_touch
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.IBeamCursor
            onClicked: value_input.forceActiveFocus()
        }

        Item {
            id: text_area
            x: 24
            width: root.text_area_width
            height: 28
            clip: true

            TextInput {
                id: value_input
                objectName: "valueInput"
                readonly property real field_width: Math.max(contentWidth, Math.max(root.text_area_width - 1, 0))
                x: Math.min(0, Math.max(root.text_area_width - field_width - 1, root.scroll_offset))
                width: field_width
                height: 28
                font.family: AppStore.theme.typography.family
                font.pixelSize: AppStore.theme.typography.body.size
                font.weight: AppStore.theme.typography.body.weight
                color: AppStore.theme.text
                selectionColor: Qt.rgba(AppStore.theme.accent.r, AppStore.theme.accent.g, AppStore.theme.accent.b, 0.33)
                selectedTextColor: AppStore.theme.text
                horizontalAlignment: TextInput.AlignRight
                verticalAlignment: TextInput.AlignVCenter
                cursorDelegate: Rectangle {
                    width: 1
                    color: AppStore.theme.text
                    visible: value_input.cursorVisible
                }
                Accessible.role: Accessible.EditableText
                Accessible.name: root.accessible_label

                onActiveFocusChanged: {
                    if (activeFocus) {
                        root.edit_start_text = text
                        root.editing_started()
                        return
                    }
                    const typed = text
                    const changed = typed !== root.edit_start_text
                    if (!changed)
                        root.show_text(root.value_text)
                    else
                        root.commit_text(typed)
                    root.edit_start_text = text
                    root.scroll_offset = 0
                }
                onTextChanged: {
                    if (!root.showing_text)
                        root.text_edited(text)
                }
                onAccepted: {
                    root.edit_start_text = text
                    root.commit_text(text)
                    root.edit_start_text = text
                    AppState.request_refocus()
                }
                Keys.onEscapePressed: (event) => {
                    root.scroll_offset = 0
                    root.cancel_edit()
                    event.accepted = true
                }
                onCursorRectangleChanged: {
                    const p = cursorRectangle.x
                    if (x + p < 0)
                        root.scroll_offset = -p
                    else if (x + p > root.text_area_width - 1)
                        root.scroll_offset = root.text_area_width - p - 1
                }
            }
        }
    }

    Image {
        id: icon_image
        objectName: "iconImage"
        visible: root.show_icon
        x: AppStore.theme.space_8
        y: 7
        width: 14
        height: 14
        fillMode: Image.PreserveAspectFit
        source: root.icon
        Accessible.role: Accessible.Graphic
        Accessible.ignored: !visible
    }

    VelmoraText {
        id: label_text
        objectName: "labelText"
        visible: !root.show_icon
        x: AppStore.theme.space_8
        width: 16
        height: 28
        text: root.label
        style: AppStore.theme.typography.label
        color: AppStore.theme.text_muted
        verticalAlignment: Text.AlignVCenter
        accessible_role: Accessible.NoRole
    }
}
