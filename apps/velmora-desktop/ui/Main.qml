import QtQuick
import QtQuick.Window

// The editor's top-level window. It is frameless: the title bar is drawn by
// the editor itself.
Window {
    id: root
    objectName: "mainWindow"
    title: "Velmora"
    width: 1280
    height: 800
    visible: true
    flags: Qt.Window | Qt.FramelessWindowHint
    color: "#16171a"

    Text {
        anchors.centerIn: parent
        text: "Velmora"
        color: "#e8e8ea"
        font.pixelSize: 28
    }
}
