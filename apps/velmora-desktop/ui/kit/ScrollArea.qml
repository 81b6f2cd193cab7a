import QtQuick
import Velmora

// A clipped window onto a taller column: wheel, drag, keys and scroll_to_y
// scroll it, and a thin bar fades in on scroll activity and out 1.1 s after
// the last. With `model` set the column is a recycling list of `delegate`
// rows (long lists such as 2,000 font families); otherwise it holds the
// children given to the area.
Item {
    id: root

    property real visible_width: width
    property real visible_height: height
    readonly property real content_width: visible_width
    property real content_height: list_mode ? list_view.contentHeight : generic_content.childrenRect.height
    readonly property real viewport_x: 0
    readonly property real viewport_y: -flickable.contentY
    property bool drag_to_scroll: true
    property var model: undefined
    property Component delegate: null
    default property alias content: generic_content.data
    readonly property alias content_item: generic_content

    readonly property bool list_mode: model !== undefined
    readonly property Flickable flickable: list_mode ? list_view : generic_view
    readonly property real lowest: Math.min(visible_height - content_height, 0)

    property bool v_bar_dragging: false
    property bool v_bar_hovered: false
    readonly property bool bars_engaged: v_bar_dragging || v_bar_hovered
    property bool recently_scrolled: false
    property real bar_opacity: (recently_scrolled || bars_engaged) ? 1 : 0
    readonly property bool bars_active: recently_scrolled || bars_engaged || bar_opacity > 0.001
    readonly property bool v_overflow: content_height > visible_height
    readonly property bool v_needed: v_overflow || bars_engaged
    property bool v_latched: false
    readonly property bool show_v_bar: v_needed || v_latched

    Behavior on bar_opacity {
        NumberAnimation { duration: 200; easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] }
    }

    function set_viewport_y(y) {
        flickable.contentY = -Math.max(lowest, Math.min(y, 0))
    }
    function scroll_to_y(y) { set_viewport_y(y) }

    function note_scroll_activity() {
        recently_scrolled = true
        hide_timer.restart()
    }

    onViewport_yChanged: note_scroll_activity()
    onContent_heightChanged: {
        if (content_height > visible_height)
            note_scroll_activity()
    }
    onBar_opacityChanged: {
        if (bar_opacity <= 0.001)
            v_latched = false
        else if (v_needed)
            v_latched = true
    }

    Timer {
        id: hide_timer
        interval: 1100
        onTriggered: root.recently_scrolled = false
    }

    Item {
        id: scroll_clip
        width: root.visible_width
        height: root.visible_height
        clip: true

        FocusScope {
            id: key_scope
            objectName: "keyScope"
            anchors.fill: parent
            enabled: true
            activeFocusOnTab: false
            Keys.onPressed: (event) => {
                switch (event.key) {
                case Qt.Key_Up: root.set_viewport_y(root.viewport_y + 40); break
                case Qt.Key_Down: root.set_viewport_y(root.viewport_y - 40); break
                case Qt.Key_PageUp: root.set_viewport_y(root.viewport_y + root.visible_height); break
                case Qt.Key_PageDown: root.set_viewport_y(root.viewport_y - root.visible_height); break
                case Qt.Key_Home: root.set_viewport_y(0); break
                case Qt.Key_End: root.scroll_to_y(-root.content_height); break
                default: event.accepted = false; return
                }
                event.accepted = true
            }

            Flickable {
                id: generic_view
                objectName: "viewport"
                visible: !root.list_mode
                anchors.fill: parent
                contentWidth: root.content_width
                contentHeight: root.content_height
                interactive: root.drag_to_scroll
                boundsBehavior: Flickable.StopAtBounds
                Item {
                    id: generic_content
                    objectName: "content"
                    width: root.content_width
                    height: childrenRect.height
                }
            }
            ListView {
                id: list_view
                objectName: "listViewport"
                visible: root.list_mode
                anchors.fill: parent
                model: root.list_mode ? root.model : null
                delegate: root.delegate
                interactive: root.drag_to_scroll
                boundsBehavior: Flickable.StopAtBounds
                reuseItems: true
            }
        }

        Loader {
            objectName: "verticalBarHost"
            x: root.visible_width - AppStore.theme.scrollbar_size
            width: AppStore.theme.scrollbar_size
            height: root.visible_height
            active: root.show_v_bar
            opacity: root.bar_opacity
            sourceComponent: ScrollAreaBar {
                area: root
            }
        }
    }
}
