import QtQuick
import QtQuick.Controls
import Velmora

// Picks an animation preset by its catalogue id; "None" (the empty id)
// stands for no animation. The host writes the pick back.
DropdownField {
    id: root
    // A model of catalogue entries (id, name), or a list of such objects.
    property var options: []
    property string current_value: ""
    property string current_label: ""
    property var popup_id: null
    signal selected(string id)

    shown_text: current_value === "" ? "None" : current_label
    muted: current_value === ""

    function pick(id) {
        root.selected(id)
        const popup = root.popup_id
        root.popup_id = null
        if (popup)
            popup.close()
    }

    onClicked: {
        const popup = popup_component.createObject(root)
        if (root.popup_id)
            root.popup_id.close()
        root.popup_id = popup
        popup.open()
    }

    Component {
        id: popup_component
        Popup {
            id: popup
            x: 0
            y: 32
            width: root.width
            height: 220
            padding: 0
            focus: true
            closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
            background: PopupFrame {}
            onClosed: destroy()
            contentItem: Item {
                ScrollArea {
                    id: list_area
                    objectName: "listArea"
                    x: AppStore.theme.space_8
                    y: AppStore.theme.space_8
                    width: popup.width - 2 * AppStore.theme.space_8
                    height: 204
                    drag_to_scroll: false
                    AnimationPresetRow {
                        objectName: "noneRow"
                        width: list_area.content_width
                        preset_id: ""
                        label: "None"
                        is_current: root.current_value === ""
                        onPicked: (id) => root.pick(id)
                    }
                    Column {
                        y: 26
                        width: list_area.content_width
                        Repeater {
                            model: root.options
                            delegate: AnimationPresetRow {
                                required property var modelData
                                width: list_area.content_width
                                preset_id: modelData.id
                                label: modelData.name
                                is_current: modelData.id === root.current_value
                                onPicked: (id) => root.pick(id)
                            }
                        }
                    }
                }
            }
        }
    }
}
