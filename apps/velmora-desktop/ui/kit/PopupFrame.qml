import QtQuick
import Velmora

// The dropdown popups' frame: a soft shadow (a pre-blurred nine-slice image,
// Qt 6.4 has no blur effect) under a rounded dark panel.
Item {
    id: root
    BorderImage {
        objectName: "popupShadow"
        x: -18
        y: -18 + 3
        width: root.width + 36
        height: root.height + 36
        border { left: 24; top: 24; right: 24; bottom: 24 }
        source: "qrc:/velmora/popup_shadow.png"
    }
    Rectangle {
        objectName: "popupFrame"
        anchors.fill: parent
        color: AppStore.theme.surface_raised
        border.width: 1
        border.color: "#1FFFFFFF"
        radius: AppStore.theme.radius_popup
    }
}
