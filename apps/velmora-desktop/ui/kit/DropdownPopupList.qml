import QtQuick
import QtQuick.Controls
import Velmora

// The list under a dropdown field: 260 px high, an optional search box, the
// option rows in a scroll area. A fresh one is built at every opening.
Popup {
    id: root
    property Item dropdown

    x: 0
    y: 32
    width: dropdown ? dropdown.width : 0
    height: 260
    padding: 0
    focus: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    background: PopupFrame {}

    contentItem: Item {
        DropdownSearchBox {
            id: search
            objectName: "searchBox"
            visible: root.dropdown ? root.dropdown.searchable : false
            x: AppStore.theme.space_8
            y: AppStore.theme.space_8
            width: root.width - 2 * AppStore.theme.space_8
            text: root.dropdown ? root.dropdown.filter_text : ""
            onTextChanged: if (root.dropdown) root.dropdown.filter_text = text
        }
        ScrollArea {
            id: list_area
            objectName: "listArea"
            x: AppStore.theme.space_8
            y: search.visible ? search.y + search.height + AppStore.theme.space_8 : AppStore.theme.space_8
            width: root.width - 2 * AppStore.theme.space_8
            height: root.height - y - AppStore.theme.space_8
            model: root.dropdown ? root.dropdown.options : []
            delegate: DropdownOptionRow {
                required property int index
                required property var modelData
                width: list_area.content_width
                option_index: index
                option_text: modelData
                is_current: root.dropdown ? modelData === root.dropdown.current_value : false
                onPicked: (text) => root.dropdown.pick(text)
            }
        }
    }
    onClosed: destroy()
}
