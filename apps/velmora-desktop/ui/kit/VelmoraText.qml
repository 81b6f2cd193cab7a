import QtQuick
import QtQuick.Controls
import Velmora

// The UI's text element: themed font and colour, plain text only (names come
// from users and must never be read as markup), and an optional hover
// tooltip that opens after the pointer rests for 500 ms.
Text {
    id: root

    property var style: AppStore.theme.typography.body
    property bool mono: false
    property string tooltip: ""
    property int accessible_role: Accessible.StaticText
    readonly property bool has_tooltip: tooltip !== ""

    textFormat: Text.PlainText
    color: AppStore.theme.text
    font.family: mono ? AppStore.theme.typography.mono_family : AppStore.theme.typography.family
    font.pixelSize: style.size
    font.weight: style.weight
    font.italic: style.italic
    verticalAlignment: Text.AlignTop

    Accessible.role: accessible_role
    Accessible.name: text
    Accessible.ignored: accessible_role === Accessible.NoRole

    Loader {
        id: hover_area
        objectName: "tooltipHoverArea"
        anchors.fill: parent
        active: root.has_tooltip
        sourceComponent: Item {
            id: area
            property point pointer: Qt.point(0, 0)
            readonly property alias bubble_shown: bubble.visible

            HoverHandler {
                id: hover
                onPointChanged: {
                    area.pointer = point.position
                    if (!bubble.visible)
                        show_timer.restart()
                }
                onHoveredChanged: {
                    if (hovered) {
                        show_timer.restart()
                    } else {
                        show_timer.stop()
                        bubble.close()
                    }
                }
            }
            Timer {
                id: show_timer
                interval: 500
                onTriggered: bubble.open()
            }
            ToolTip {
                id: bubble
                objectName: "tooltipBubble"
                x: area.pointer.x
                y: area.pointer.y + 8
                closePolicy: Popup.NoAutoClose
                // Kept inside the window: shifted, never flipped to the other side.
                margins: 0
                text: root.tooltip
                contentItem: Text {
                    text: bubble.text
                    textFormat: Text.PlainText
                    font: bubble.font
                    color: bubble.palette.toolTipText
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
