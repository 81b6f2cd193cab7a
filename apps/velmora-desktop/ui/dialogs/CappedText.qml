import QtQuick
import QtQuick.Layouts
import Velmora

// A dialog's wrapped message: as tall as its text up to `max_height`, and
// scrollable beyond it so the dialog's buttons stay in the window.
ScrollArea {
    id: root
    property string text: ""
    property real max_height: 0
    readonly property real natural_height: message.implicitHeight
    readonly property bool capped: natural_height > max_height

    Layout.fillWidth: true
    Layout.preferredHeight: Math.min(natural_height, max_height)
    implicitHeight: Math.min(natural_height, max_height)

    VelmoraText {
        id: message
        objectName: "message"
        width: root.width
        text: root.text
        style: AppStore.theme.typography.caption
        color: AppStore.theme.text_secondary
        wrapMode: Text.Wrap
    }
}
