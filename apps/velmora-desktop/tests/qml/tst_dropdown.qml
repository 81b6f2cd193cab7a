import QtQuick
import QtTest
import Velmora

TestCase {
    id: test_case
    name: "Dropdowns"
    visible: true
    width: 800
    height: 700
    when: windowShown

    Component { id: dropdown_component; VelmoraDropdown { x: 20; y: 20; width: 240 } }
    Component { id: animation_component; AnimationDropdown { x: 20; y: 20; width: 240 } }
    Component { id: area_component; ScrollArea { width: 200; height: 244 } }
    Component { id: spy_component; SignalSpy {} }
    Component { id: row_component; Rectangle { width: 200; height: 26; color: "transparent" } }

    function open(dropdown) {
        mouseClick(dropdown, 10, 14)
        tryVerify(() => dropdown.popup_id !== null && dropdown.popup_id.opened)
        return dropdown.popup_id
    }

    function test_field_text_data() {
        return [
            { tag: "placeholder", value: "", placeholder: "Select", text: "Select", muted: true },
            { tag: "value", value: "Inter", placeholder: "Select", text: "Inter", muted: false },
            { tag: "a space is a value", value: " ", placeholder: "Select", text: " ", muted: false },
        ]
    }
    function test_field_text(data) {
        const d = createTemporaryObject(dropdown_component, test_case,
                                        { current_value: data.value, placeholder: data.placeholder })
        const label = findChild(d, "valueLabel")
        compare(label.text, data.text)
        compare(label.color, data.muted ? AppStore.theme.text_muted : AppStore.theme.text)
        compare(d.height, 28)
    }

    function test_pick_reports_and_closes() {
        const d = createTemporaryObject(dropdown_component, test_case,
                                        { options: ["0.5x", "1x", "2x"], current_value: "1x" })
        const spy = createTemporaryObject(spy_component, test_case, { target: d, signalName: "selected" })
        const popup = open(d)
        compare(popup.width, 240)
        compare(popup.height, 260)
        compare(popup.y, 32)
        const area = findChild(popup.contentItem, "listArea")
        compare(area.x, 8)
        compare(area.height, 244)
        const counter = AppState.refocus_request
        waitForRendering(area)
        mouseClick(area, 20, 26 * 2 + 13)
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], "2x")
        verify(d.popup_id === null)
        compare(AppState.refocus_request, counter + 1)
        compare(d.current_value, "1x", "the dropdown never writes its value")
    }

    function test_one_popup_at_a_time_and_filter_reset() {
        const d = createTemporaryObject(dropdown_component, test_case,
                                        { options: ["a", "b"], searchable: true })
        const first = open(d)
        const box = findChild(first.contentItem, "searchBox")
        verify(box.visible)
        compare(findChild(first.contentItem, "listArea").y, 8 + 26 + 8)
        mouseClick(box, 20, 13)
        keyClick(Qt.Key_X)
        compare(d.filter_text, "x")
        keyClick(Qt.Key_Escape)
        tryVerify(() => !first.visible)
        compare(d.filter_text, "x", "kept until the next opening")
        const second = open(d)
        compare(d.filter_text, "")
        verify(second !== first)
    }

    function test_rows_mark_the_current_value() {
        const d = createTemporaryObject(dropdown_component, test_case,
                                        { options: ["a", "b", "a"], current_value: "a" })
        const popup = open(d)
        const view = findChild(popup.contentItem, "listViewport")
        tryCompare(view, "count", 3)
        waitForRendering(view)
        const rows = [view.itemAtIndex(0), view.itemAtIndex(1), view.itemAtIndex(2)]
        compare(rows.map(r => r.is_current), [true, false, true])
        compare(findChild(rows[0], "rowLabel").color, AppStore.theme.accent)
        popup.close()
    }

    function test_long_list_is_recycled() {
        const names = []
        for (let i = 0; i < 2000; ++i)
            names.push("Family " + i)
        const d = createTemporaryObject(dropdown_component, test_case, { options: names })
        const popup = open(d)
        const view = findChild(popup.contentItem, "listViewport")
        tryCompare(view, "count", 2000)
        const area = findChild(popup.contentItem, "listArea")
        compare(area.content_height, 2000 * 26)
        verify(view.contentItem.children.length < 100, "only the visible rows exist")
        popup.close()
    }

    function test_scroll_area_keys_data() {
        return [
            { tag: "down", keys: [Qt.Key_Down], y: -40 },
            { tag: "down twice", keys: [Qt.Key_Down, Qt.Key_Down], y: -68 },
            { tag: "page down", keys: [Qt.Key_PageDown], y: -68 },
            { tag: "end", keys: [Qt.Key_End], y: -68 },
            { tag: "end then home", keys: [Qt.Key_End, Qt.Key_Home], y: 0 },
            { tag: "end then up", keys: [Qt.Key_End, Qt.Key_Up], y: -28 },
        ]
    }
    function test_scroll_area_keys(data) {
        // Twelve rows of 26 px (312 px) in a 244 px area.
        const area = createTemporaryObject(area_component, test_case)
        for (let i = 0; i < 12; ++i)
            row_component.createObject(area.content_item, { y: 26 * i })
        compare(area.content_height, 312)
        compare(area.lowest, -68)
        const scope = findChild(area, "keyScope")
        scope.forceActiveFocus()
        for (const key of data.keys)
            keyClick(key)
        compare(area.viewport_y, data.y)
    }

    function test_scroll_area_scroll_to_y_and_bar() {
        const area = createTemporaryObject(area_component, test_case)
        for (let i = 0; i < 12; ++i)
            row_component.createObject(area.content_item, { y: 26 * i })
        const bar_host = findChild(area, "verticalBarHost")
        verify(bar_host.active, "the bar exists while the content overflows")
        area.scroll_to_y(25)
        compare(area.viewport_y, 0)
        area.scroll_to_y(-1000)
        compare(area.viewport_y, -68)
        verify(area.recently_scrolled)
        tryCompare(area, "bar_opacity", 1)
        tryCompare(area, "recently_scrolled", false, 2000)
        tryCompare(area, "bar_opacity", 0)
    }

    function test_scroll_area_without_overflow_has_no_bar() {
        const area = createTemporaryObject(area_component, test_case)
        for (let i = 0; i < 9; ++i)
            row_component.createObject(area.content_item, { y: 26 * i })
        compare(area.content_height, 234)
        verify(!findChild(area, "verticalBarHost").active)
        area.scroll_to_y(-50)
        compare(area.viewport_y, 0)
    }

    function test_animation_dropdown() {
        const presets = [{ id: "fade", name: "Fade" }, { id: "slide", name: "Slide" }]
        const d = createTemporaryObject(animation_component, test_case,
                                        { options: presets, current_value: "", current_label: "" })
        const spy = createTemporaryObject(spy_component, test_case, { target: d, signalName: "selected" })
        compare(findChild(d, "valueLabel").text, "None")
        compare(findChild(d, "valueLabel").color, AppStore.theme.text_muted)
        const popup = open(d)
        compare(popup.height, 220)
        const none_row = findChild(popup.contentItem, "noneRow")
        verify(none_row.is_current)
        const area = findChild(popup.contentItem, "listArea")
        waitForRendering(area)
        mouseClick(area, 20, 26 + 13)
        compare(spy.signalArguments[0][0], "fade")
        verify(d.popup_id === null)
        d.current_value = "slide"
        d.current_label = "Slide"
        compare(findChild(d, "valueLabel").text, "Slide")
        const again = open(d)
        const none_again = findChild(again.contentItem, "noneRow")
        verify(!none_again.is_current)
        mouseClick(none_again, 10, 13)
        compare(spy.signalArguments[1][0], "")
    }
}
