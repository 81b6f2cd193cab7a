import QtQuick
import QtTest
import Velmora

TestCase {
    id: test_case
    name: "TitleBar"
    visible: true
    width: 1600
    height: 200
    when: windowShown

    Component { id: bar_component; TitleBar { width: 1600 } }
    Component { id: caption_component; CaptionButton { height: 40 } }
    Component { id: header_component; PanelHeader { width: 300 } }

    function cleanup() {
        AppState.system_chrome = false
        AppState.agent_panel_open = true
        AppState.settings_open = false
        AppState.export_dialog_open = false
        ExportBackend.running = false
        ExportBackend.progress = 0
        WindowBackend.maximized = false
        AppStore.theme_index = 2
    }

    function pixel(item, x, y) {
        const image = grabImage(item)
        return image.pixel(x, y)
    }

    function test_name_and_export_label_data() {
        return [
            { tag: "idle", running: false, progress: 0.5, label: "Export" },
            { tag: "rounded half away", running: true, progress: 0.425, label: "Exporting 43%" },
            { tag: "above one", running: true, progress: 1.7, label: "Exporting 100%" },
            { tag: "below zero", running: true, progress: -0.2, label: "Exporting 0%" },
        ]
    }
    function test_name_and_export_label(data) {
        const bar = createTemporaryObject(bar_component, test_case)
        compare(findChild(bar, "projectNameInput").text, "Untitled project")
        ExportBackend.running = data.running
        ExportBackend.progress = data.progress
        compare(findChild(bar, "exportLabel").text, data.label)
        const button = findChild(bar, "exportButton")
        compare(button.width, Math.ceil(findChild(bar, "exportLabel").implicitWidth) + 32)
    }

    function test_buttons_write_the_flags() {
        const bar = createTemporaryObject(bar_component, test_case)
        waitForRendering(bar)
        const assistant = findChild(bar, "assistantButton")
        mouseClick(assistant, 14, 20)
        verify(!AppState.agent_panel_open)
        mouseClick(assistant, 14, 20)
        verify(AppState.agent_panel_open)
        mouseClick(findChild(bar, "settingsButton"), 14, 20)
        verify(AppState.settings_open)
        mouseClick(findChild(bar, "exportButton"), 10, 10)
        verify(AppState.export_dialog_open)
    }

    function test_row_layout_with_and_without_system_chrome() {
        const bar = createTemporaryObject(bar_component, test_case)
        waitForRendering(bar)
        const close = findChild(bar, "closeButton")
        compare(close.mapToItem(bar, 0, 0).x + close.width, bar.width, "the close button touches the right edge")
        compare(close.width, 44)
        compare(findChild(bar, "brand").mapToItem(bar, 0, 0).x, 10)
        const field = findChild(bar, "projectNameField")
        compare(field.x, (1600 - 280) / 2)
        compare(field.y, 6)
        AppState.system_chrome = true
        waitForRendering(bar)
        verify(!findChild(bar, "fileMenuButton").visible)
        verify(!close.visible)
        compare(findChild(bar, "brand").mapToItem(bar, 0, 0).x, 78)
        const exportButton = findChild(bar, "exportButton")
        fuzzyCompare(exportButton.mapToItem(bar, 0, 0).x + exportButton.width, 1600 - 8 - 10 - 8, 0.5)
    }

    function test_assistant_button_lit_state() {
        const bar = createTemporaryObject(bar_component, test_case)
        const face = findChild(findChild(bar, "assistantButton"), "buttonFace")
        compare(face.color, "#14ffffff")
        AppState.agent_panel_open = false
        compare(face.color, "#00000000")
    }

    function test_caption_button_colours_data() {
        return [
            { tag: "minimise at rest", close: false, hover: false, fill: "#00000000" },
            { tag: "minimise hovered", close: false, hover: true, fill: "#14ffffff" },
            { tag: "close at rest", close: true, hover: false, fill: "#00000000" },
            { tag: "close hovered", close: true, hover: true, fill: "#e81123" },
        ]
    }
    function test_caption_button_colours(data) {
        const button = createTemporaryObject(caption_component, test_case, { is_close: data.close, icon: "x" })
        if (data.hover)
            mouseMove(button, 40, 3)
        tryCompare(button, "color", Qt.color(data.fill))
        const icon = findChild(button, "icon")
        compare(icon.y, 13)
        const tint = (data.close || data.hover) ? AppStore.theme.text : AppStore.theme.text_secondary
        compare(icon.tint, tint)
        if (data.hover && data.close) {
            waitForRendering(button)
            compare(pixel(button, 3, 3), Qt.color("#e81123"), "the red fill is drawn")
        }
    }

    function test_maximise_icon_follows_the_flag() {
        const bar = createTemporaryObject(bar_component, test_case)
        const button = findChild(bar, "maximizeButton")
        compare(button.icon, "square")
        WindowBackend.maximized = true
        compare(button.icon, "copy")
    }

    function test_icons_are_tinted() {
        const button = createTemporaryObject(caption_component, test_case, { is_close: true, icon: "square" })
        const icon = findChild(button, "icon")
        tryCompare(icon, "status", Image.Ready)
        waitForRendering(button)
        // The square's left stroke runs down x = 3..5 of the 24 px box: at
        // 14 px it covers the icon's second pixel column.
        const image = grabImage(icon)
        let lit = 0
        for (let y = 0; y < 14; ++y)
            if (image.pixel(1, y) === Qt.color(AppStore.theme.text) || image.red(1, y) > 200)
                ++lit
        verify(lit > 4, "the stroke is drawn in the theme's text colour")
    }

    function test_panel_header() {
        const header = createTemporaryObject(header_component, test_case)
        compare(header.height, 40)
        compare(header.color, AppStore.theme.surface_high)
        const host = findChild(header, "titleHost")
        verify(!host.active, "no title text without a title")
        header.title = "Inspector"
        verify(host.active)
        compare(host.item.x, 16)
        compare(host.item.width, 268)
        compare(host.item.font.pixelSize, 13)
        compare(host.item.font.weight, 500)
        waitForRendering(header)
        compare(pixel(header, 2, 2), Qt.color("#222a3a"))
        AppStore.theme_index = 0
        compare(header.color, Qt.color("#303030"))
    }

    function test_view_menu_titles_follow_the_flags() {
        const bar = createTemporaryObject(bar_component, test_case)
        const view = findChild(bar, "viewMenuButton")
        let entries = view.entries()
        compare(entries[0].title, "Hide Library")
        compare(entries[5].title, "Maximize Preview")
        entries[0].action()
        verify(!AppState.library_panel_open)
        compare(view.entries()[0].title, "Show Library")
        AppState.library_panel_open = true
        const file = findChild(bar, "fileMenuButton").entries()
        compare(file.map(e => e.separator ? "-" : e.title),
                ["New Project", "Open file\u2026", "-", "Save", "-", "Canvas Settings\u2026"])
        file[5].action()
        verify(AppState.canvas_dialog_open)
        AppState.canvas_dialog_open = false
    }

    function test_menu_opens_under_the_button() {
        const bar = createTemporaryObject(bar_component, test_case)
        waitForRendering(bar)
        const file = findChild(bar, "fileMenuButton")
        compare(file.width, findChild(file, "label").implicitWidth + 32)
        mouseClick(file, 5, 20, Qt.RightButton)
        verify(file.open_popup === null, "other buttons open nothing")
        mouseClick(file, 5, 20)
        verify(file.open_popup !== null)
        tryVerify(() => file.open_popup.opened)
        compare(file.open_popup.y, 26)
        compare(file.open_popup.x, 0)
        file.open_popup.close()
        tryVerify(() => file.open_popup === null)
    }
}
