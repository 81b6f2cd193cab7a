import QtQuick
import QtTest
import Velmora

// The globals as QML sees them: names, initial values, notifications,
// invokables, records and factories.
Item {
    id: root
    width: 1920
    height: 1080

    FrameItem {
        id: frameItem
        anchors.fill: parent
        image: PreviewStore.frame
    }

    SignalSpy {
        id: zoomSpy
        target: TimelineStore
        signalName: "zoom_changed"
    }

    TestCase {
        name: "Globals"
        when: windowShown

        function test_initial_values() {
            compare(TimelineStore.range_in, -1)
            compare(TimelineStore.range_out, -1)
            compare(TimelineStore.zoom, 3.0)
            compare(TimelineStore.selected_ids.length, 0)
            compare(TimelineActions.max_zoom, 40)
            compare(LibraryState.active_tab, "media")
            compare(CloudBackend.state, "idle")
            compare(CloudBackend.items.count, 0)
            compare(EditorStore.project.sequence.width, 1920)
            compare(EditorStore.project.sequence.frame_rate.num, 24)
            compare(EditorStore.project.sequence.tracks.length, 0)
            compare(TrackKind.Audio, 1)
        }

        function test_writes_notify_and_commands_act() {
            zoomSpy.clear()
            TimelineStore.zoom = 2.5
            compare(zoomSpy.count, 1)
            TimelineViewState.viewport_width = 1000
            TimelineActions.zoom_in()
            verify(TimelineStore.zoom > 4.2 && TimelineStore.zoom < 4.3)
            compare(TimelineActions.track_lane_height(), 60)
            TimelineStore.zoom = 3
            TimelineViewState.viewport_x = 0
        }

        function test_callbacks_without_handlers_return_defaults() {
            compare(SettingsBackend.save(), false)
            compare(TransportBackend.playback_tick(1, 2, 3, 4, 5, 6, 7), 0)
            compare(RulerBackend.ticks(0, 1920, 3, 24, 1).length, 0)
            compare(TimelineLib.format_timecode(1800, 30000, 1001, true), "")
            compare(InspectorBackend.resolve_selection(EditorStore.project.sequence, "1", "2").found, false)
            // A record argument straight from another global.
            compare(TimelineLib.calc_viewport_width(EditorStore.project.sequence, 3), 360)
        }

        function test_records_from_factories() {
            var update = SelectionBackend.make_selection_update("4", "2", ["4", "5"])
            TimelineStore.apply_selection(update)
            compare(TimelineStore.selected_clip_id, "4")
            compare(TimelineStore.selected_track_id, "2")
            compare(TimelineStore.selected_ids, ["4", "5"])
            TimelineActions.clear_selection()
            compare(TimelineStore.selected_ids.length, 0)
            var style = InspectorBackend.make_text_clip_style({ font: "Inter", size: 40, bold: true })
            compare(style.font, "Inter")
            compare(style.size, 40)
            compare(style.bold, true)
            compare(style.italic, false)
            compare(DragBackend.invalid_trim().valid, false)
            compare(DragBackend.invalid_trim().unchanged, true)
        }

        function test_export_reset_keeps_output() {
            ExportBackend.output_path = "/tmp/out.mp4"
            ExportBackend.running = true
            ExportBackend.reset_job_state()
            compare(ExportBackend.running, false)
            compare(ExportBackend.output_path, "/tmp/out.mp4")
        }

        function test_frame_item_without_image_paints_nothing() {
            compare(frameItem.painted_rect.width, 0)
        }
    }
}
