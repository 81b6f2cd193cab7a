import QtQuick
import Velmora

// The editor's body: the title bar on top; the library, preview, inspector
// and assistant panes side by side; the timeline along the bottom; grips
// between them. It owns no sizes: they live in the main window.
Item {
    id: root
    // The main window, which holds the pane sizes and their limits.
    property var app_window

    readonly property real padding: AppStore.theme.space_8
    readonly property real grip: AppStore.theme.grip_size
    readonly property bool library_shown: AppState.library_panel_open
    readonly property bool inspector_shown: app_window ? app_window.inspector_visible : false
    readonly property bool assistant_shown: app_window ? app_window.assistant_visible : false
    readonly property bool timeline_shown: AppState.timeline_panel_open

    readonly property real library_slot_width: library_shown
        ? Math.min(app_window.library_width, app_window.library_width_limit) : 0
    readonly property real library_grip_width: library_shown ? grip : 0
    readonly property real inspector_grip_width: inspector_shown ? grip : 0
    readonly property real inspector_slot_width: inspector_shown
        ? Math.min(app_window.inspector_width, app_window.inspector_width_limit) : 0
    readonly property real assistant_grip_width: AppState.agent_panel_open ? grip : 0
    readonly property real assistant_slot_width: AppState.agent_panel_open
        ? Math.min(app_window.assistant_width, app_window.assistant_width_limit) : 0
    readonly property real timeline_grip_height: timeline_shown ? grip : 0
    readonly property real timeline_slot_height: timeline_shown
        ? Math.min(app_window.timeline_height, app_window.timeline_height_limit) : 0
    readonly property real row_width: width - padding - padding
    readonly property real body_height: height - AppStore.theme.bar_height
    readonly property real row_height: body_height - padding - timeline_grip_height - timeline_slot_height
    readonly property real preview_width: Math.max(0, row_width - library_slot_width - library_grip_width
                                                   - inspector_grip_width - inspector_slot_width
                                                   - assistant_grip_width - assistant_slot_width)

    TitleBar {
        id: title_bar
        objectName: "titleBar"
        x: 0
        y: 0
        width: root.width
        height: AppStore.theme.bar_height
    }

    Item {
        id: body
        objectName: "workspaceBody"
        y: AppStore.theme.bar_height
        width: root.width
        height: root.body_height

        Item {
            id: pane_row
            objectName: "paneRow"
            x: root.padding
            width: root.row_width
            height: root.row_height

            Item {
                id: library_slot
                objectName: "librarySlot"
                width: root.library_slot_width
                height: pane_row.height
                Loader {
                    objectName: "libraryPaneHost"
                    anchors.fill: parent
                    active: root.library_shown
                    sourceComponent: LibraryPanel {}
                }
            }
            Item {
                id: library_grip_slot
                objectName: "libraryGripSlot"
                x: library_slot.x + library_slot.width
                width: root.library_grip_width
                height: pane_row.height
                Loader {
                    objectName: "libraryGripHost"
                    anchors.fill: parent
                    active: root.library_shown
                    sourceComponent: HSplitGripLead {
                        objectName: "libraryGrip"
                        height: pane_row.height
                        max_pane_size: root.app_window.library_width_limit
                        Binding on pane_size { value: root.app_window.library_width; restoreMode: Binding.RestoreNone }
                        onPane_sizeChanged: root.app_window.library_width = pane_size
                    }
                }
            }
            PreviewPanel {
                id: preview_pane
                objectName: "previewPane"
                x: library_grip_slot.x + library_grip_slot.width
                width: root.preview_width
                height: pane_row.height
            }
            Item {
                id: inspector_grip_slot
                objectName: "inspectorGripSlot"
                x: preview_pane.x + preview_pane.width
                width: root.inspector_grip_width
                height: pane_row.height
                Loader {
                    objectName: "inspectorGripHost"
                    anchors.fill: parent
                    active: root.inspector_shown
                    sourceComponent: HSplitGripTrail {
                        objectName: "inspectorGrip"
                        height: pane_row.height
                        max_pane_size: root.app_window.inspector_width_limit
                        Binding on pane_size { value: root.app_window.inspector_width; restoreMode: Binding.RestoreNone }
                        onPane_sizeChanged: root.app_window.inspector_width = pane_size
                    }
                }
            }
            Item {
                id: inspector_slot
                objectName: "inspectorSlot"
                x: inspector_grip_slot.x + inspector_grip_slot.width
                width: root.inspector_slot_width
                height: pane_row.height
                Loader {
                    objectName: "inspectorPaneHost"
                    anchors.fill: parent
                    active: root.inspector_shown
                    sourceComponent: InspectorPanel {}
                }
            }
            Item {
                id: assistant_grip_slot
                objectName: "assistantGripSlot"
                x: inspector_slot.x + inspector_slot.width
                width: root.assistant_grip_width
                height: pane_row.height
                Loader {
                    objectName: "assistantGripHost"
                    anchors.fill: parent
                    active: root.assistant_shown
                    sourceComponent: HSplitGripTrail {
                        objectName: "assistantGrip"
                        height: pane_row.height
                        max_pane_size: root.app_window.assistant_width_limit
                        Binding on pane_size { value: root.app_window.assistant_width; restoreMode: Binding.RestoreNone }
                        onPane_sizeChanged: root.app_window.assistant_width = pane_size
                    }
                }
            }
            Item {
                id: assistant_slot
                objectName: "assistantSlot"
                x: assistant_grip_slot.x + assistant_grip_slot.width
                width: root.assistant_slot_width
                height: pane_row.height
                Loader {
                    objectName: "assistantPaneHost"
                    anchors.fill: parent
                    active: root.assistant_shown
                    sourceComponent: AgentPanel {}
                }
            }
        }

        Item {
            id: timeline_grip_slot
            objectName: "timelineGripSlot"
            x: root.padding
            y: pane_row.height
            width: root.row_width
            height: root.timeline_grip_height
            Loader {
                objectName: "timelineGripHost"
                anchors.fill: parent
                active: root.timeline_shown
                sourceComponent: VSplitGripTimeline {
                    objectName: "timelineGrip"
                    width: root.row_width
                    max_pane_size: root.app_window.timeline_height_limit
                    Binding on pane_size { value: root.app_window.timeline_height; restoreMode: Binding.RestoreNone }
                    onPane_sizeChanged: root.app_window.timeline_height = pane_size
                }
            }
        }
        Item {
            id: timeline_slot
            objectName: "timelineSlot"
            x: root.padding
            y: timeline_grip_slot.y + timeline_grip_slot.height
            width: root.row_width
            height: root.timeline_slot_height
            Loader {
                objectName: "timelinePaneHost"
                anchors.fill: parent
                active: root.timeline_shown
                sourceComponent: TimelinePanel {}
            }
        }
    }
}
