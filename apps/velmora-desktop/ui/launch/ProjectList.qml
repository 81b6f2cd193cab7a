import QtQuick
import Velmora

// The home view's list of projects, newest first as the data side orders
// them. It scrolls by drag, wheel and keys, and shows an overlay bar while it
// moves or the pointer works the bar, fading out 1.1 s after the last move.
// Deleting from a row asks first (the confirmation card owns the delete).
Item {
    id: root
    objectName: "project_scroll"
    property var model: EditorStore.projects

    readonly property real row_height: 52
    readonly property real row_gap: 2
    readonly property int row_count: model ? model.count : 0
    // The rows' fonts, resolved once for the whole list.
    readonly property font name_font: text_font(AppStore.theme.typography.body)
    readonly property font modified_font: text_font(AppStore.theme.typography.caption)
    readonly property font hint_font: text_font(AppStore.theme.typography.label)

    readonly property real viewport_y: -flick.contentY
    readonly property real visible_height: height
    readonly property real content_height: row_count > 0 ? row_count * row_height + (row_count - 1) * row_gap : 0
    property bool scrolling: false
    property bool v_bar_hovered: false
    property bool v_bar_pressed: false
    readonly property bool bars_engaged: v_bar_hovered || v_bar_pressed
    property real bars_opacity: (scrolling || bars_engaged) ? 1 : 0
    readonly property bool bars_visible: scrolling || bars_engaged || bars_opacity > 0.001
    readonly property bool v_overflow: content_height > visible_height
    readonly property bool v_bar_wanted: v_overflow || v_bar_hovered || v_bar_pressed
    property bool v_bar_latched: false
    readonly property bool v_bar_shown: v_bar_wanted || v_bar_latched
    readonly property bool h_bar_shown: false
    readonly property real h_bar_space: 0

    Behavior on bars_opacity {
        NumberAnimation { duration: 200; easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] }
    }

    function text_font(style) {
        return Qt.font({ family: AppStore.theme.typography.family, pixelSize: style.size, weight: style.weight,
                         italic: style.italic })
    }
    function clamp_y(y) { return Math.max(Math.min(visible_height - content_height, 0), Math.min(y, 0)) }
    function scroll_to_y(y) { flick.contentY = -clamp_y(y) }

    // Asks before deleting: the card shows the name and deletes on confirm.
    function ask_delete(path, name) {
        AppState.confirm_delete_project_path = path
        AppState.confirm_delete_project_name = name
        AppState.confirm_delete_project_dialog_open = true
    }

    function raise_scrolling() {
        scrolling = true
        hide_timer.restart()
    }

    onViewport_yChanged: raise_scrolling()
    // Before the layout has sized the list every content overflows; that is
    // not a movement.
    onContent_heightChanged: if (visible_height > 0 && content_height > visible_height) raise_scrolling()
    onBars_opacityChanged: {
        if (bars_opacity <= 0.001)
            v_bar_latched = false
        else if (v_bar_wanted)
            v_bar_latched = true
    }

    // The rows' thumbnail icon, tinted once for all of them: each row shows
    // this image's source, which the image cache then serves.
    LucideIcon {
        id: row_icon
        visible: false
        width: 16
        height: 16
        name: "clapperboard"
        tint: AppStore.theme.text_muted
    }

    Timer {
        id: hide_timer
        objectName: "hideTimer"
        interval: 1100
        onTriggered: root.scrolling = false
    }

    Item {
        anchors.fill: parent
        clip: true

        FocusScope {
            id: key_scope
            objectName: "keyScope"
            anchors.fill: parent
            activeFocusOnTab: true
            Keys.onPressed: (event) => {
                switch (event.key) {
                case Qt.Key_Up: root.scroll_to_y(root.viewport_y + 40); break
                case Qt.Key_Down: root.scroll_to_y(root.viewport_y - 40); break
                case Qt.Key_PageUp: root.scroll_to_y(root.viewport_y + root.visible_height); break
                case Qt.Key_PageDown: root.scroll_to_y(root.viewport_y - root.visible_height); break
                case Qt.Key_Home: root.scroll_to_y(0); break
                case Qt.Key_End: root.scroll_to_y(-root.content_height); break
                default: event.accepted = false; return
                }
                event.accepted = true
            }

            Flickable {
                id: flick
                objectName: "viewport"
                anchors.fill: parent
                contentWidth: width
                contentHeight: root.content_height
                boundsBehavior: Flickable.StopAtBounds
                interactive: true
                onContentYChanged: {
                    // A shrinking list can leave the view past its new end.
                    const clamped = -root.clamp_y(-contentY)
                    if (!moving && contentY !== clamped)
                        contentY = clamped
                }

                // Rows have one fixed height, so each is placed by its index
                // instead of a positioner walking every row on each change.
                Item {
                    id: rows
                    objectName: "rowColumn"
                    width: flick.width
                    height: root.content_height
                    Repeater {
                        model: root.model
                        delegate: ProjectRow {
                            required property var modelData
                            required property int index
                            objectName: "projectRow"
                            y: index * (root.row_height + root.row_gap)
                            width: rows.width
                            name_font: root.name_font
                            modified_font: root.modified_font
                            hint_font: root.hint_font
                            icon_source: row_icon.source
                            name: modelData.name
                            modified: modelData.modified
                            onOpen_requested: EditorStore.on_open_project_requested(modelData.path)
                            onDelete_requested: root.ask_delete(modelData.path, modelData.name)
                        }
                    }
                }
            }
            MouseArea {
                // A press in the list gives it the keyboard, then passes on.
                anchors.fill: parent
                onPressed: (mouse) => { key_scope.forceActiveFocus(); mouse.accepted = false }
            }
        }

        Loader {
            objectName: "verticalBarHost"
            x: root.width - AppStore.theme.scrollbar_size
            width: AppStore.theme.scrollbar_size
            height: root.visible_height - root.h_bar_space
            active: root.v_bar_shown
            opacity: root.bars_opacity
            sourceComponent: VelmoraScrollBar {
                id: bar
                objectName: "verticalBar"
                horizontal: false
                enabled: root.bars_visible
                content_length: root.content_height
                visible_length: root.visible_height
                background: AppStore.theme.scrollbar_track
                Binding on offset { value: root.viewport_y; restoreMode: Binding.RestoreNone }
                onOffsetChanged: if (offset !== root.viewport_y) root.scroll_to_y(offset)
                onHoveredChanged: root.v_bar_hovered = hovered
                onDraggingChanged: root.v_bar_pressed = dragging
                Component.onDestruction: {
                    root.v_bar_hovered = false
                    root.v_bar_pressed = false
                }
            }
        }
    }
}
