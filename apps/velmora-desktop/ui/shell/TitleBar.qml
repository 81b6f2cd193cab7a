import QtQuick
import QtQuick.Layouts
import Velmora

// The editor's own title bar: brand, File and View menus, the centred
// project name field, assistant, settings and export buttons and the window
// buttons. Every uncovered part drags the window.
Rectangle {
    id: root
    readonly property string display_name: EditorStore.project.name !== "" ? EditorStore.project.name
                                                                             : "Untitled project"
    readonly property string export_label: ShellLogic.export_label(ExportBackend.running, ExportBackend.progress)
    readonly property bool window_chrome_shown: !AppState.system_chrome

    height: AppStore.theme.bar_height
    color: AppStore.theme.bg

    MouseArea {
        id: drag_area
        objectName: "dragArea"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        property point press_point: Qt.point(0, 0)
        onPressed: (mouse) => {
            press_point = Qt.point(mouse.x, mouse.y)
            AppState.request_refocus()
        }
        onDoubleClicked: WindowBackend.toggle_maximize()
        onPositionChanged: (mouse) => {
            if (Math.abs(mouse.x - press_point.x) > 2 || Math.abs(mouse.y - press_point.y) > 2)
                WindowBackend.begin_move()
        }
    }

    ProjectNameField {
        id: name_field
        objectName: "projectNameField"
        x: (root.width - 280) / 2
        y: (AppStore.theme.bar_height - 28) / 2
        display_name: root.display_name
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: AppState.system_chrome ? 78 : AppStore.theme.space_10
        anchors.rightMargin: AppState.system_chrome ? AppStore.theme.space_8 : AppStore.theme.space_0
        spacing: AppStore.theme.space_8

        Item {
            id: brand
            objectName: "brand"
            Layout.fillHeight: true
            Layout.minimumWidth: brand_row.implicitWidth
            Layout.preferredWidth: brand_row.implicitWidth
            Row {
                id: brand_row
                anchors.verticalCenter: parent.verticalCenter
                spacing: AppStore.theme.space_8
                Image {
                    objectName: "logo"
                    width: 18
                    height: 18
                    source: "qrc:/velmora/app_icon.png"
                    sourceSize: Qt.size(36, 36)
                    fillMode: Image.PreserveAspectCrop
                    Accessible.role: Accessible.Graphic
                }
                VelmoraText {
                    objectName: "appName"
                    text: "Velmora"
                    style: AppStore.theme.typography.heading
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
        Item {
            visible: root.window_chrome_shown
            Layout.preferredWidth: AppStore.theme.space_8
            Layout.maximumWidth: AppStore.theme.space_8
            Layout.fillHeight: true
        }
        TitleBarMenuButton {
            objectName: "fileMenuButton"
            visible: root.window_chrome_shown
            label: "File"
            Layout.preferredWidth: button_width
            Layout.fillHeight: true
            entries: function() {
                return [
                    { title: "New Project", action: () => EditorStore.on_new_requested() },
                    { title: "Open file\u2026", action: () => EditorStore.on_open_requested() },
                    { separator: true },
                    { title: "Save", action: () => EditorStore.on_save_requested(false) },
                    { separator: true },
                    { title: "Canvas Settings\u2026", action: () => { AppState.canvas_dialog_open = true } },
                ]
            }
        }
        TitleBarMenuButton {
            objectName: "viewMenuButton"
            visible: root.window_chrome_shown
            label: "View"
            Layout.preferredWidth: button_width
            Layout.fillHeight: true
            entries: function() {
                return [
                    { title: AppState.library_panel_open ? "Hide Library" : "Show Library",
                      action: () => { AppState.library_panel_open = !AppState.library_panel_open } },
                    { title: AppState.inspector_panel_open ? "Hide Inspector" : "Show Inspector",
                      action: () => { AppState.inspector_panel_open = !AppState.inspector_panel_open } },
                    { title: AppState.agent_panel_open ? "Hide Assistant" : "Show Assistant",
                      action: () => { AppState.agent_panel_open = !AppState.agent_panel_open } },
                    { title: AppState.timeline_panel_open ? "Hide Timeline" : "Show Timeline",
                      action: () => { AppState.timeline_panel_open = !AppState.timeline_panel_open } },
                    { separator: true },
                    { title: AppState.preview_maximized ? "Exit Maximized Preview" : "Maximize Preview",
                      action: () => { AppState.preview_maximized = !AppState.preview_maximized } },
                ]
            }
        }
        Item {
            objectName: "flexibleGap"
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
        IconButton {
            objectName: "assistantButton"
            icon: "sparkles"
            lit: AppState.agent_panel_open
            onClicked: AppState.agent_panel_open = !AppState.agent_panel_open
        }
        Item { Layout.preferredWidth: AppStore.theme.space_8; Layout.fillHeight: true }
        IconButton {
            objectName: "settingsButton"
            icon: "settings"
            onClicked: AppState.settings_open = true
        }
        Item { Layout.preferredWidth: AppStore.theme.space_8; Layout.fillHeight: true }
        Item {
            id: export_cell
            // Whole pixels, so the cells after it keep sharp edges.
            readonly property real button_width: Math.ceil(export_text.implicitWidth) + 2 * AppStore.theme.space_16
            Layout.preferredWidth: button_width
            Layout.minimumWidth: button_width
            Layout.maximumWidth: button_width
            Layout.fillHeight: true
            Rectangle {
                objectName: "exportButton"
                y: (parent.height - 26) / 2
                width: export_cell.button_width
                height: 26
                radius: AppStore.theme.radius_control
                color: export_touch.containsMouse ? AppStore.theme.accent_hover : AppStore.theme.accent
                VelmoraText {
                    id: export_text
                    objectName: "exportLabel"
                    anchors.fill: parent
                    text: root.export_label
                    color: AppStore.theme.on_accent
                    style: AppStore.theme.typography.label
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                MouseArea {
                    id: export_touch
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: AppState.export_dialog_open = true
                }
            }
        }
        Item { Layout.preferredWidth: AppStore.theme.space_10; Layout.fillHeight: true }
        CaptionButton {
            objectName: "minimizeButton"
            visible: root.window_chrome_shown
            icon: "minus"
            Layout.preferredWidth: 44
            Layout.fillHeight: true
            onClicked: WindowBackend.minimize()
        }
        CaptionButton {
            objectName: "maximizeButton"
            visible: root.window_chrome_shown
            icon: WindowBackend.maximized ? "copy" : "square"
            Layout.preferredWidth: 44
            Layout.fillHeight: true
            onClicked: WindowBackend.toggle_maximize()
        }
        CaptionButton {
            objectName: "closeButton"
            visible: root.window_chrome_shown
            icon: "x"
            is_close: true
            Layout.preferredWidth: 44
            Layout.fillHeight: true
            onClicked: WindowBackend.close()
        }
    }
}
