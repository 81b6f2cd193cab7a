import QtQuick
import Velmora

// A Lucide icon drawn in `tint` by the icon image provider.
Image {
    id: root
    property string name: ""
    property color tint: "white"

    function argb_hex(c) {
        const value = Math.round(c.a * 255) * 16777216 + Math.round(c.r * 255) * 65536
                      + Math.round(c.g * 255) * 256 + Math.round(c.b * 255)
        return ("00000000" + value.toString(16)).slice(-8)
    }

    source: name === "" ? "" : "image://icon/" + name + "/" + argb_hex(tint)
    sourceSize: Qt.size(Math.max(1, Math.round(width)), Math.max(1, Math.round(height)))
    fillMode: Image.PreserveAspectFit
    smooth: true
    Accessible.role: Accessible.Graphic
}
