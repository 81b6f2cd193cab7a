import QtQuick
import QtTest
import Velmora

TestCase {
    id: test_case
    name: "MainWindow"
    visible: true
    when: windowShown

    property var win: null

    Component { id: main_component; Main {} }

    function reset_state() {
        AppState.launch_screen_open = true
        AppState.preview_maximized = false
        AppState.library_panel_open = true
        AppState.inspector_panel_open = true
        AppState.agent_panel_open = true
        AppState.timeline_panel_open = true
        AppState.settings_open = false
        AppState.export_dialog_open = false
        AppState.canvas_dialog_open = false
        AppState.relink_dialog_open = false
        AppState.confirm_delete_dialog_open = false
        AppState.system_chrome = false
        AppState.library_drag_active = false
        AppState.library_ghost_hidden = false
        AppState.os_drop_active = false
        AppState.os_drop_overlay_hidden = false
        EditorStore.session_error = ""
        ExportBackend.running = false
        GraphBackend.visible = false
        TimelineStore.range_in = -1
        TimelineStore.range_out = -1
    }

    function init() {
        reset_state()
        win = main_component.createObject(null)
        win.show()
        win.requestActivate()
        tryVerify(() => win.visible && win.active)
    }
    function cleanup() {
        win.destroy()
        win = null
        reset_state()
    }

    function open_editor(width, height) {
        win.width = width
        win.height = height
        AppState.launch_screen_open = false
        const workspace = findChild(win.contentItem, "workspaceHost")
        tryVerify(() => workspace.item !== null)
        wait(0)
        return workspace.item
    }
    function item(name) { return findChild(win.contentItem, name) }
    function press(key, modifiers) {
        const event = { key: key, modifiers: modifiers || Qt.NoModifier, accepted: false }
        win.handle_key(event)
        return event.accepted
    }

    function test_hosts_follow_their_flags() {
        verify(item("launchScreenHost").active)
        verify(!item("workspaceHost").active)
        verify(!item("fullscreenPreviewHost").active)
        compare(win.color, AppStore.theme.bg)
        AppState.preview_maximized = true
        verify(item("launchScreenHost").active, "the launch screen outranks the maximised preview")
        verify(!item("fullscreenPreviewHost").active)
        AppState.launch_screen_open = false
        verify(item("fullscreenPreviewHost").active)
        verify(!item("workspaceHost").active)
        compare(win.color, AppStore.theme.surface_raised)
        AppState.preview_maximized = false
        verify(item("workspaceHost").active)
        EditorStore.session_error = " "
        verify(item("messageDialogHost").active, "a single space is a message")
        AppState.export_dialog_open = true
        verify(item("exportDialogHost").active)
        verify(item("messageDialogHost").z >= item("exportDialogHost").z)
        verify(!item("menuRowHost").active)
        compare(item("contentArea").y, 0)
    }

    function test_menu_row_pushes_the_content_down() {
        AppState.system_chrome = true
        tryVerify(() => item("menuRowHost").item !== null)
        verify(item("contentArea").y >= 40)
        compare(item("contentArea").height, win.height - item("contentArea").y)
        // View > Library toggles the flag and its check mark follows it.
        const row = item("menuRowHost").item
        compare(row.menuAt(0).title, "File")
        const library = row.menuAt(1).actionAt(0)
        compare(library.text, "Library")
        verify(library.checked)
        library.trigger()
        verify(!AppState.library_panel_open)
        verify(!library.checked)
        AppState.library_panel_open = true
        verify(library.checked, "the mark follows the flag whoever changes it")
        AppState.system_chrome = false
        tryCompare(item("contentArea"), "y", 0)
    }

    function test_workspace_geometry_data() {
        return [
            { tag: "all open", w: 1600, h: 1000, library: true, timeline: true,
              library_width: 300, preview_x: 305, preview_width: 669, row_height: 607, inspector_width: 300 },
            { tag: "library closed", w: 1600, h: 1000, library: false, timeline: true,
              library_width: 0, preview_x: 0, preview_width: 974, row_height: 607, inspector_width: 300 },
            { tag: "timeline closed", w: 1600, h: 1000, library: true, timeline: false,
              library_width: 300, preview_x: 305, preview_width: 669, row_height: 952, inspector_width: 300 },
            { tag: "narrow window hides the inspector", w: 1439, h: 1000, library: true, timeline: true,
              library_width: 300, preview_x: 305, preview_width: 813, row_height: 607, inspector_width: 0 },
        ]
    }
    function test_workspace_geometry(data) {
        AppState.library_panel_open = data.library
        AppState.timeline_panel_open = data.timeline
        open_editor(data.w, data.h)
        compare(item("librarySlot").width, data.library_width)
        compare(item("previewPane").x, data.preview_x)
        compare(item("previewPane").width, data.preview_width)
        compare(item("paneRow").height, data.row_height)
        compare(item("inspectorSlot").width, data.inspector_width)
        compare(item("inspectorPaneHost").active, data.inspector_width > 0)
        compare(item("paneRow").x, 8)
        compare(item("paneRow").width, data.w - 16)
    }

    function test_clamp_runs_after_the_window_changes() {
        open_editor(1920, 1080)
        win.timeline_height = 700
        win.library_width = 100
        compare(win.timeline_height, 700, "a stored size changes only on a trigger")
        win.height = 900
        tryCompare(win, "timeline_height", 547)
        compare(win.library_width, 260)
        AppState.inspector_panel_open = false
        wait(20)
        win.library_width = 900
        AppState.inspector_panel_open = true
        tryCompare(win, "library_width", 800)
    }

    function test_theme_switch_recolours_and_reclamps() {
        open_editor(1920, 1080)
        win.library_width = 100
        wait(20)
        compare(win.library_width, 100, "no trigger yet")
        AppStore.theme_index = 0
        compare(win.color, "#141414")
        compare(findChild(item("previewPane"), "header").color, "#303030")
        tryCompare(win, "library_width", 260)
        AppStore.theme_index = 2
        compare(win.color, "#12161f")
    }

    function test_grip_drag_data() {
        return [
            { tag: "library wider", grip: "libraryGrip", size: "library_width", dx: 100, dy: 0, result: 400 },
            { tag: "library at the minimum", grip: "libraryGrip", size: "library_width", dx: -100, dy: 0,
              result: 260 },
            { tag: "assistant wider", grip: "assistantGrip", size: "assistant_width", dx: -50, dy: 0, result: 350 },
            { tag: "assistant at the minimum", grip: "assistantGrip", size: "assistant_width", dx: 50, dy: 0,
              result: 260 },
            { tag: "timeline taller", grip: "timelineGrip", size: "timeline_height", dx: 0, dy: -60, result: 400 },
            { tag: "timeline at the minimum", grip: "timelineGrip", size: "timeline_height", dx: 0, dy: 100,
              result: 280 },
            { tag: "library at the window's limit", grip: "libraryGrip", size: "library_width", dx: 2000, dy: 0,
              result: 929 > 800 ? 800 : 929 },
        ]
    }
    function test_grip_drag(data) {
        open_editor(1920, 1080)
        const grip = item(data.grip)
        verify(grip !== null)
        // The grip moves with the pane edge: the pointer is given in the
        // window's fixed coordinates.
        const root = win.contentItem
        const start = grip.mapToItem(root, 2, 2)
        mousePress(root, start.x, start.y)
        mouseMove(root, start.x + data.dx / 2, start.y + data.dy / 2)
        mouseMove(root, start.x + data.dx, start.y + data.dy)
        mouseRelease(root, start.x + data.dx, start.y + data.dy)
        compare(win[data.size], data.result)
    }

    function test_grip_ignores_other_buttons() {
        open_editor(1920, 1080)
        const grip = item("libraryGrip")
        mousePress(grip, 2, 2, Qt.RightButton)
        mouseMove(grip, 80, 2)
        mouseRelease(grip, 80, 2, Qt.RightButton)
        compare(win.library_width, 300)
    }

    function test_grip_colour_in_dark_blue() {
        open_editor(1920, 1080)
        const grip = item("libraryGrip")
        compare(grip.color, "#12161f")
        mouseMove(grip, 2, 50)
        tryCompare(grip, "color", "#1c2230")
        mousePress(grip, 2, 50)
        mouseMove(grip, 300, 50)
        compare(grip.color, "#1c2230", "stays active through the drag")
        mouseRelease(grip, 300, 50)
    }

    function test_timeline_tracks_area_gives_way_to_the_graph() {
        open_editor(1920, 1080)
        const panel = item("timelinePanel")
        const tracks = findChild(panel, "timelineTracksArea")
        compare(tracks.height, panel.height - 40 - 30)
        GraphBackend.visible = true
        compare(tracks.height, panel.height - 40 - 30 - 180)
        compare(tracks.y + tracks.height, panel.height, "the last lane stays inside the pane")
        compare(findChild(panel, "timelineLanesColumn").x, 160)
    }

    function test_keys_on_surfaces_data() {
        return [
            { tag: "canvas escape", flag: "canvas_dialog_open", key: Qt.Key_Escape, open_after: false },
            { tag: "canvas return kept", flag: "canvas_dialog_open", key: Qt.Key_Return, open_after: true },
            { tag: "relink return", flag: "relink_dialog_open", key: Qt.Key_Return, open_after: false },
            { tag: "confirm escape", flag: "confirm_delete_dialog_open", key: Qt.Key_Escape, open_after: false },
            { tag: "export escape", flag: "export_dialog_open", key: Qt.Key_Escape, open_after: false },
            { tag: "settings without a save handler stays", flag: "settings_open", key: Qt.Key_Escape,
              open_after: true },
        ]
    }
    function test_keys_on_surfaces(data) {
        open_editor(1920, 1080)
        AppState[data.flag] = true
        verify(press(data.key), "every key is consumed while a surface is up")
        compare(AppState[data.flag], data.open_after)
    }

    function test_keys_export_running_and_message() {
        open_editor(1920, 1080)
        AppState.export_dialog_open = true
        ExportBackend.running = true
        verify(press(Qt.Key_Escape))
        verify(AppState.export_dialog_open, "a running export keeps its dialog")
        EditorStore.session_error = "failed"
        verify(press(Qt.Key_Return))
        compare(EditorStore.session_error, "")
        verify(AppState.export_dialog_open)
    }

    function test_keys_in_the_editor() {
        open_editor(1920, 1080)
        TimelineStore.range_in = 3
        verify(!press(Qt.Key_X), "plain x is passed on")
        compare(TimelineStore.range_in, 3)
        verify(!press(Qt.Key_X, Qt.ControlModifier))
        verify(press(Qt.Key_X, Qt.AltModifier))
        compare(TimelineStore.range_in, -1)
        verify(press(Qt.Key_I))
        compare(TimelineStore.range_in, TimelineStore.playhead)
        verify(!press(Qt.Key_Up), "nothing selected: up is passed on")
        verify(press(Qt.Key_Left), "left steps the playhead instead")
        verify(!press(Qt.Key_Escape, Qt.ControlModifier))
        verify(press(Qt.Key_Escape))
        verify(!press(Qt.Key_Plus))
        verify(press(Qt.Key_Equal, Qt.ControlModifier))
    }

    function test_project_switch_resets_the_editor() {
        AppState.launch_screen_open = true
        TimelineStore.range_in = 4
        TimelineStore.selected_ids = ["a"]
        TimelineStore.selected_clip_id = "a"
        PreviewStore.view_zoom = 2
        PreviewStore.view_x = 30
        EditorStore.missing_media_count = 2
        EditorStore.session_epoch = EditorStore.session_epoch + 1
        verify(AppState.launch_screen_open, "not inside the assignment")
        tryCompare(AppState, "launch_screen_open", false)
        compare(TimelineStore.range_in, -1)
        compare(TimelineStore.selected_clip_id, "")
        compare(TimelineStore.playhead, 0)
        compare(PreviewStore.view_zoom, 1)
        compare(PreviewStore.view_x, 0)
        verify(AppState.relink_dialog_open, "media are missing")
        EditorStore.missing_media_count = 0
    }

    function test_new_projection_settles_a_committed_drag() {
        PreviewStore.override_active = true
        PreviewStore.commit_pending = false
        EditorStore.projection_epoch = EditorStore.projection_epoch + 1
        wait(20)
        verify(PreviewStore.override_active, "no committed drag waits: the flags stay")
        PreviewStore.commit_pending = true
        EditorStore.projection_epoch = EditorStore.projection_epoch + 1
        tryCompare(PreviewStore, "commit_pending", false)
        verify(!PreviewStore.override_active)
    }

    function test_launch_screen_swallows_keys() {
        verify(press(Qt.Key_Space))
        verify(press(Qt.Key_S, Qt.ControlModifier))
        verify(!TimelineStore.playing)
    }

    function test_refocus_gives_the_keyboard_back() {
        open_editor(1920, 1080)
        const field = findChild(item("titleBar"), "projectNameInput")
        field.forceActiveFocus()
        verify(field.activeFocus)
        AppState.request_refocus()
        tryVerify(() => !field.activeFocus)
        verify(item("windowKeyScope").activeFocus)
    }

    function test_drag_ghost_and_drop_overlay() {
        AppState.library_drag_x = 300
        AppState.library_drag_y = 200
        AppState.library_drag_grab_x = 20
        AppState.library_drag_grab_y = 10
        AppState.library_drag_width = 120
        AppState.library_drag_height = 68
        verify(!item("libraryDragGhostHost").active)
        AppState.library_drag_active = true
        const ghost = item("libraryDragGhostHost").item
        compare(ghost.x, 280)
        compare(ghost.y, 190)
        compare(ghost.color, "#c83a3a")
        AppState.library_ghost_hidden = true
        verify(!item("libraryDragGhostHost").active)
        AppState.os_drop_active = true
        const overlay = item("fileDropOverlayHost").item
        compare(overlay.width, win.width)
        compare(overlay.border.color, AppStore.theme.accent)
        compare(findChild(overlay, "fileDropLabel").text, "Drop to import")
        AppState.system_chrome = true
        tryVerify(() => item("menuRowHost").item !== null)
        AppState.library_ghost_hidden = false
        const moved = item("libraryDragGhostHost").item
        compare(moved.y, 190 - item("contentArea").y, "window coordinates less the menu row")
    }
}
