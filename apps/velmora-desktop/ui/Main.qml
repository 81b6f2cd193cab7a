import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Velmora

// The program's one top-level window: its pane sizes and their limits, the
// change reactions, the playback clock and the window key handler, and the
// thirteen hosts that decide what is shown.
Window {
    id: root
    objectName: "mainWindow"
    title: "Velmora"
    width: 1280
    height: 800
    minimumWidth: 1024
    minimumHeight: 700
    flags: AppState.frameless ? (Qt.Window | Qt.FramelessWindowHint) : Qt.Window
    visible: true
    color: AppState.preview_maximized ? AppStore.theme.surface_raised : AppStore.theme.bg

    // Stored pane sizes: written by the grips and by clamp_layout_sizes.
    property real library_width: 300
    property real inspector_width: 300
    property real assistant_width: 300
    property real timeline_height: 340

    readonly property real window_width: width
    readonly property bool assistant_visible: AppState.agent_panel_open
    readonly property bool inspector_visible: AppState.inspector_panel_open
                                              && (window_width >= 1440 || !AppState.agent_panel_open)
    readonly property real body_height: content_area.height
    readonly property bool editor_visible: !AppState.launch_screen_open
    readonly property var layout_state: ({
        window_width: window_width,
        body_height: body_height,
        theme_index: AppStore.theme_index,
        library_open: AppState.library_panel_open,
        inspector_open: AppState.inspector_panel_open,
        agent_open: AppState.agent_panel_open,
        timeline_open: AppState.timeline_panel_open,
    })
    readonly property var stored_sizes: ({
        library_width: library_width,
        inspector_width: inspector_width,
        assistant_width: assistant_width,
        timeline_height: timeline_height,
    })
    readonly property var limits: ShellLogic.pane_limits(layout_state, stored_sizes)
    readonly property real library_width_limit: limits.library_width
    readonly property real inspector_width_limit: limits.inspector_width
    readonly property real assistant_width_limit: limits.assistant_width
    readonly property real timeline_height_limit: limits.timeline_height
    readonly property int layout_signature: ShellLogic.layout_signature(layout_state)

    function clamp_layout_sizes() {
        const s = ShellLogic.clamp_pane_sizes(layout_state, stored_sizes)
        library_width = s.library_width
        inspector_width = s.inspector_width
        assistant_width = s.assistant_width
        timeline_height = s.timeline_height
    }

    // Moves the selected clip by (dx, dy) canvas pixels and commits the move;
    // false when no clip moved.
    function nudge_selected(dx, dy) {
        const id = TimelineStore.selected_clip_id
        if (id === "")
            return false
        const r = PreviewBackend.nudge(EditorStore.project.sequence, id, TimelineStore.playhead, dx, dy)
        if (!r || !r.valid)
            return false
        EditorStore.on_clip_transform_committed(id, r.position_x, r.position_y, r.anchor_x, r.anchor_y,
                                                r.scale_x, r.scale_y, r.rotation, r.opacity,
                                                TimelineStore.playhead)
        return true
    }

    function run_key_action(d) {
        switch (d.action) {
        case "save_settings_and_close":
            if (SettingsBackend.save())
                AppState.settings_open = false
            return true
        case "new_project": EditorStore.on_new_requested(); return true
        case "open_project": EditorStore.on_open_requested(); return true
        case "dismiss_message": EditorStore.session_error = ""; return true
        case "close_confirm_delete": AppState.confirm_delete_dialog_open = false; return true
        case "close_confirm_delete_project": AppState.confirm_delete_project_dialog_open = false; return true
        case "close_relink": AppState.relink_dialog_open = false; return true
        case "close_export":
            ExportBackend.reset_job_state()
            AppState.export_dialog_open = false
            return true
        case "close_canvas": AppState.canvas_dialog_open = false; return true
        case "save_project": EditorStore.on_save_requested(d.save_with_shift); return true
        case "split": TimelineActions.split_at_playhead(); return true
        case "undo": TimelineActions.undo(); return true
        case "redo": TimelineActions.redo(); return true
        case "copy": TimelineActions.copy_selected(); return true
        case "paste": TimelineActions.paste_at_playhead(); return true
        case "duplicate": TimelineActions.duplicate_selected(); return true
        case "toggle_loop": TimelineActions.toggle_loop(); return true
        case "zoom_in": TimelineActions.zoom_in(); return true
        case "zoom_out": TimelineActions.zoom_out(); return true
        case "zoom_to_fit": TimelineActions.zoom_to_fit(); return true
        case "clear_range": TimelineActions.clear_range(); return true
        case "delete_selected": TimelineActions.delete_selected(); return true
        case "clear_selection": TimelineActions.clear_selection(); return true
        case "toggle_play": TimelineActions.toggle_play(); return true
        case "shuttle_reverse": TimelineActions.shuttle_reverse(); return true
        case "pause": TimelineActions.pause(); return true
        case "shuttle_forward": TimelineActions.shuttle_forward(); return true
        case "range_in": TimelineActions.set_range_in(); return true
        case "range_out": TimelineActions.set_range_out(); return true
        case "add_marker": TimelineActions.add_marker_at_playhead(); return true
        case "seek_start": TimelineActions.seek_start(); return true
        case "seek_end": TimelineActions.seek_end(); return true
        case "nudge_or_step":
            if (!nudge_selected(d.dx, d.dy))
                TimelineActions.step_playhead(d.frames)
            return true
        case "nudge": return nudge_selected(d.dx, d.dy)
        }
        return d.accepted
    }

    // Gives the keyboard to the key scope itself, ending any edit inside it
    // (a scope would otherwise hand the focus straight back to its child).
    function take_keyboard() {
        const focused = root.activeFocusItem
        if (focused && focused !== key_scope)
            focused.focus = false
        key_scope.forceActiveFocus()
    }

    function handle_key(event) {
        const d = ShellLogic.decide_key(event.key, event.modifiers, {
            settings_open: AppState.settings_open,
            launch_screen_open: AppState.launch_screen_open,
            session_error_shown: EditorStore.session_error !== "",
            confirm_delete_open: AppState.confirm_delete_dialog_open,
            confirm_delete_project_open: AppState.confirm_delete_project_dialog_open,
            relink_open: AppState.relink_dialog_open,
            export_open: AppState.export_dialog_open,
            export_running: ExportBackend.running,
            canvas_open: AppState.canvas_dialog_open,
        })
        event.accepted = run_key_action(d) && (d.accepted || d.action === "nudge")
    }

    // Maximising the preview also puts the window into full screen; leaving
    // it restores the window's maximised state.
    Connections {
        target: AppState
        function onPreview_maximizedChanged() {
            if (AppState.preview_maximized)
                root.showFullScreen()
            else if (WindowBackend.maximized)
                root.showMaximized()
            else
                root.showNormal()
        }
    }

    onClosing: (close) => {
        close.accepted = false
        WindowBackend.close()
    }

    Timer {
        id: clock_timer
        objectName: "clockTimer"
        interval: 8
        repeat: true
        running: TimelineStore.playing
        onTriggered: TimelineActions.playback_timer_tick()
    }

    ChangeReaction { value: root.layout_signature; onReacted: root.clamp_layout_sizes() }
    ChangeReaction { value: root.body_height; onReacted: root.clamp_layout_sizes() }
    ChangeReaction { value: root.window_width; onReacted: root.clamp_layout_sizes() }
    ChangeReaction { value: root.editor_visible; onReacted: WindowBackend.set_maximized(root.editor_visible) }
    ChangeReaction { value: AppState.refocus_request; onReacted: root.take_keyboard() }
    ChangeReaction { value: TimelineStore.playhead; onReacted: EditorStore.on_playhead_changed(TimelineStore.playhead) }
    ChangeReaction {
        value: EditorStore.projection_epoch
        onReacted: {
            TimelineActions.prune_selection()
            if (PreviewStore.commit_pending) {
                PreviewStore.override_active = false
                PreviewStore.commit_pending = false
            }
        }
    }
    ChangeReaction {
        value: EditorStore.session_epoch
        onReacted: {
            AppState.launch_screen_open = false
            TimelineActions.pause()
            TimelineActions.clear_selection()
            TimelineActions.clear_range()
            TimelineActions.seek_start()
            PreviewStore.view_zoom = 1.0
            PreviewStore.view_x = 0
            PreviewStore.view_y = 0
            AgentStore.session_changed()
            AppState.relink_dialog_open = EditorStore.missing_media_count > 0
        }
    }

    // Host 0: the in-window menu row. There is no native menu bar for Qt
    // Quick on Linux, so the row stands in while the menu is switched on.
    Loader {
        id: menu_row
        objectName: "menuRowHost"
        width: root.width
        active: AppState.system_chrome
        sourceComponent: WindowMenuRow {}
    }

    Item {
        id: content_area
        objectName: "contentArea"
        y: menu_row.item ? menu_row.item.height : 0
        width: root.width
        height: root.height - y

        FocusScope {
            id: key_scope
            objectName: "windowKeyScope"
            anchors.fill: parent
            focus: true
            activeFocusOnTab: true
            Keys.onPressed: (event) => root.handle_key(event)

            MouseArea {
                // A click anywhere in the content gives the keyboard back to
                // the window, unless something above takes the click.
                anchors.fill: parent
                onPressed: (mouse) => { root.take_keyboard(); mouse.accepted = false }
            }

            Loader {
                objectName: "launchScreenHost"
                anchors.fill: parent
                active: AppState.launch_screen_open
                sourceComponent: LaunchScreen {}
            }
            Loader {
                objectName: "fullscreenPreviewHost"
                anchors.fill: parent
                active: !AppState.launch_screen_open && AppState.preview_maximized
            }
            Loader {
                id: workspace_host
                objectName: "workspaceHost"
                anchors.fill: parent
                active: !AppState.launch_screen_open && !AppState.preview_maximized
                sourceComponent: EditorWorkspace { app_window: root }
            }
        }

        Loader {
            objectName: "libraryDragGhostHost"
            active: AppState.library_drag_active && !AppState.library_ghost_hidden
            sourceComponent: LibraryDragGhost { menu_row_height: content_area.y }
        }
        Loader {
            objectName: "transitionDragGhostHost"
            active: AppState.transition_drag_active && !AppState.transition_ghost_hidden
            sourceComponent: TransitionDragGhost { menu_row_height: content_area.y }
        }
        Loader {
            objectName: "fileDropOverlayHost"
            anchors.fill: parent
            active: AppState.os_drop_active && !AppState.os_drop_overlay_hidden
            sourceComponent: FileDropOverlay {}
        }
        // The dialogs: each exists while its flag is set; the export, canvas
        // and settings dialogs come with their own work.
        Loader { objectName: "exportDialogHost"; anchors.fill: parent; active: AppState.export_dialog_open }
        Loader { objectName: "canvasDialogHost"; anchors.fill: parent; active: AppState.canvas_dialog_open }
        Loader { objectName: "settingsDialogHost"; anchors.fill: parent; active: AppState.settings_open }
        Loader {
            objectName: "relinkDialogHost"
            anchors.fill: parent
            active: AppState.relink_dialog_open
            sourceComponent: RelinkDialog {}
        }
        Loader {
            objectName: "confirmDeleteDialogHost"
            anchors.fill: parent
            active: AppState.confirm_delete_dialog_open
            sourceComponent: ConfirmDeleteDialog {}
        }
        Loader {
            objectName: "confirmDeleteProjectDialogHost"
            anchors.fill: parent
            active: AppState.confirm_delete_project_dialog_open
            sourceComponent: ConfirmDeleteProjectDialog {}
        }
        Loader {
            objectName: "messageDialogHost"
            anchors.fill: parent
            active: EditorStore.session_error !== ""
            sourceComponent: MessageDialog {}
        }
    }
}
