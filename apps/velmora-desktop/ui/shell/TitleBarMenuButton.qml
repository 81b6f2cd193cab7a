import QtQuick
import QtQuick.Controls
import Velmora

// "File" or "View" in the title bar: a click opens a popup menu under the
// button, with entries evaluated afresh at every opening.
Item {
    id: root
    property string label: ""
    // Returns the entries: [{ title, action }] or [{ separator: true }].
    property var entries: function() { return [] }
    property var open_popup: null
    readonly property real button_width: label_text.implicitWidth + 2 * AppStore.theme.space_16

    width: button_width
    implicitWidth: button_width
    height: AppStore.theme.bar_height

    function open_menu() {
        const menu = menu_component.createObject(anchor)
        for (const entry of root.entries()) {
            if (entry.separator)
                menu.addItem(separator_component.createObject(null))
            else
                menu.addItem(item_component.createObject(null, { text: entry.title, action_fn: entry.action }))
        }
        if (root.open_popup)
            root.open_popup.close()
        root.open_popup = menu
        menu.popup(0, 26)
    }

    Component {
        id: menu_component
        Menu {
            objectName: "titleBarMenu"
            onClosed: {
                if (root.open_popup === this)
                    root.open_popup = null
                destroy()
            }
        }
    }
    Component {
        id: item_component
        MenuItem {
            property var action_fn
            // Titles are constants of ours, but no text is read as markup.
            contentItem: Text {
                text: parent.text
                textFormat: Text.PlainText
                font: parent.font
                color: parent.palette.windowText
                verticalAlignment: Text.AlignVCenter
                leftPadding: parent.leftPadding
            }
            onTriggered: action_fn()
        }
    }
    Component {
        id: separator_component
        MenuSeparator {}
    }

    Item {
        id: anchor
        objectName: "menuAnchor"
        y: (root.height - 26) / 2
        width: root.button_width
        height: 26

        Rectangle {
            id: button
            objectName: "menuButton"
            anchors.fill: parent
            color: touch.containsMouse ? "#14FFFFFF" : "transparent"
            border.width: 1
            border.color: "#22FFFFFF"
            radius: AppStore.theme.radius_control

            VelmoraText {
                id: label_text
                objectName: "label"
                width: root.button_width
                height: 26
                text: root.label
                style: AppStore.theme.typography.label
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            MouseArea {
                id: touch
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.AllButtons
                onClicked: (mouse) => {
                    if (mouse.button === Qt.LeftButton)
                        root.open_menu()
                }
            }
        }
    }
}
