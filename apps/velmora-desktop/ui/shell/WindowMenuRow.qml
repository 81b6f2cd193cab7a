import QtQuick
import QtQuick.Controls
import Velmora

// The window menu as a row at the top of the window, for platforms without
// a native menu bar. It exists only while the menu is switched on. A check
// mark follows its flag, whoever changes it (choosing an entry toggles the
// mark itself, so the link to the flag is made again).
MenuBar {
    id: root
    height: Math.max(40, implicitHeight)

    Menu {
        title: "File"
        Action { text: "New Project"; shortcut: "Ctrl+N"; onTriggered: EditorStore.on_new_requested() }
        Action { text: "Open\u2026"; shortcut: "Ctrl+O"; onTriggered: EditorStore.on_open_requested() }
        MenuSeparator {}
        Action { text: "Save"; shortcut: "Ctrl+S"; onTriggered: EditorStore.on_save_requested(false) }
        MenuSeparator {}
        Action { text: "Canvas Settings\u2026"; onTriggered: AppState.canvas_dialog_open = true }
    }
    Menu {
        title: "View"
        Action {
            text: "Library"; checkable: true; checked: AppState.library_panel_open
            onTriggered: { AppState.library_panel_open = !AppState.library_panel_open; checked = Qt.binding(() => AppState.library_panel_open) }
        }
        Action {
            text: "Inspector"; checkable: true; checked: AppState.inspector_panel_open
            onTriggered: { AppState.inspector_panel_open = !AppState.inspector_panel_open; checked = Qt.binding(() => AppState.inspector_panel_open) }
        }
        Action {
            text: "Assistant"; checkable: true; checked: AppState.agent_panel_open
            onTriggered: { AppState.agent_panel_open = !AppState.agent_panel_open; checked = Qt.binding(() => AppState.agent_panel_open) }
        }
        Action {
            text: "Timeline"; checkable: true; checked: AppState.timeline_panel_open
            onTriggered: { AppState.timeline_panel_open = !AppState.timeline_panel_open; checked = Qt.binding(() => AppState.timeline_panel_open) }
        }
        MenuSeparator {}
        Action {
            text: "Maximize Preview"; checkable: true; checked: AppState.preview_maximized
            onTriggered: { AppState.preview_maximized = !AppState.preview_maximized; checked = Qt.binding(() => AppState.preview_maximized) }
        }
    }
}
