import QtQuick
import Velmora

// A faint veil over the content while files from another program hover it.
Rectangle {
    id: root
    color: "#08FFFFFF"
    border.width: 2
    border.color: AppStore.theme.accent

    VelmoraText {
        objectName: "fileDropLabel"
        text: "Drop to import"
        color: AppStore.theme.accent
        style: AppStore.theme.typography.heading
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        x: (root.width - width) / 2
        y: (root.height - height) / 2
    }
}
