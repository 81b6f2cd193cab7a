import QtQuick
import Velmora

// A single-choice picker over texts. It never writes `current_value`: a pick
// is reported through `selected` and the owner writes the value back.
DropdownField {
    id: root
    property var options: []
    property string current_value: ""
    property string placeholder: "Select"
    property bool searchable: false
    property string filter_text: ""
    property var popup_id: null
    signal selected(string text)

    shown_text: current_value !== "" ? current_value : placeholder
    muted: current_value === ""

    // Called by a row: report the pick, then close this field's popup.
    function pick(text) {
        root.selected(text)
        const popup = root.popup_id
        root.popup_id = null
        if (popup)
            popup.close()
    }

    onClicked: {
        filter_text = ""
        const popup = popup_component.createObject(root, { dropdown: root })
        if (root.popup_id)
            root.popup_id.close()
        root.popup_id = popup
        popup.open()
    }

    Component {
        id: popup_component
        DropdownPopupList {}
    }
}
