import QtQuick
import QtTest
import Velmora
import VelmoraTest

TestCase {
    id: test_case
    name: "WidgetKit"
    width: 800
    height: 600
    visible: true
    when: windowShown

    Component { id: text_component; VelmoraText {} }
    Component { id: number_box_component; NumberBox {} }
    Component { id: scroll_bar_component; VelmoraScrollBar { width: 10; height: 200 } }
    Component { id: spy_component; SignalSpy {} }

    function test_text_is_never_markup() {
        const marked = createTemporaryObject(text_component, test_case, { text: "<b>bold</b>" })
        const plain = createTemporaryObject(text_component, test_case, { text: "bold" })
        compare(marked.textFormat, Text.PlainText)
        verify(marked.implicitWidth > plain.implicitWidth, "the tags are shown as characters")
        const image = createTemporaryObject(text_component, test_case, { text: "<img src=\"x.png\">" })
        verify(image.implicitWidth > 0)
    }

    function test_text_follows_theme_and_style() {
        const t = createTemporaryObject(text_component, test_case, { text: "x" })
        compare(t.font.pixelSize, 13)
        compare(t.color, AppStore.theme.text)
        t.mono = true
        compare(t.font.family, "monospace")
        AppStore.theme_index = 1
        compare(t.color, "#f4ede3")
        AppStore.theme_index = 2
        compare(t.color, "#eef0f4")
        t.style = AppStore.theme.typography.title
        compare(t.font.pixelSize, 15)
        compare(t.font.weight, 600)
    }

    function test_tooltip_opens_after_rest() {
        const t = createTemporaryObject(text_component, test_case, { text: "Hover me", x: 10, y: 10 })
        const host = findChild(t, "tooltipHoverArea")
        verify(!host.active, "no hover area without a tooltip")
        t.tooltip = "*literal* <i>text</i>"
        verify(host.active)
        mouseMove(t, 5, 5)
        wait(200)
        verify(!host.item.bubble_shown, "not before 500 ms")
        tryVerify(() => host.item.bubble_shown, 2000)
        mouseMove(test_case, 700, 500)
        tryVerify(() => !host.item.bubble_shown, 2000)
        t.tooltip = ""
        verify(!host.active)
    }

    function test_number_box_display_data() {
        return [
            { tag: "rounds up", value: 12.6, text: "13" },
            { tag: "half away from zero", value: -2.5, text: "-3" },
            { tag: "small", value: 0.4, text: "0" },
            { tag: "negative zero", value: -0.2, text: "-0" },
        ]
    }
    function test_number_box_display(data) {
        const box = createTemporaryObject(number_box_component, test_case, { value: data.value })
        compare(findChild(box, "valueInput").text, data.text)
    }

    function test_number_box_commit_data() {
        return [
            { tag: "fraction", typed: "7.25", commits: true, number: 7.25 },
            { tag: "exponent", typed: "1e2", commits: true, number: 100 },
            { tag: "leading point", typed: "-.5", commits: true, number: -0.5 },
            { tag: "plus sign", typed: "+3", commits: true, number: 3 },
            { tag: "letters", typed: "abc", commits: false },
            { tag: "empty", typed: "", commits: false },
            { tag: "leading space", typed: " 5", commits: false },
            { tag: "inner space", typed: "1 5", commits: false },
            { tag: "unit", typed: "5px", commits: false },
            { tag: "infinity word", typed: "inf", commits: false },
            { tag: "not a number", typed: "nan", commits: false },
            { tag: "beyond single precision", typed: "1e39", commits: false },
        ]
    }
    function test_number_box_commit(data) {
        const box = createTemporaryObject(number_box_component, test_case, { value: 12.6, x: 20, y: 20 })
        const spy = createTemporaryObject(spy_component, test_case, { target: box, signalName: "committed" })
        const input = findChild(box, "valueInput")
        mouseClick(box, 10, 14)
        verify(input.activeFocus)
        const counter = AppState.refocus_request
        input.text = data.typed
        keyClick(Qt.Key_Return)
        compare(spy.count, data.commits ? 1 : 0)
        if (data.commits)
            fuzzyCompare(spy.signalArguments[0][0], data.number, 1e-6)
        compare(input.text, "13", "the old number is shown until the parent feeds the new one")
        compare(AppState.refocus_request, counter + 1)
    }

    function test_number_box_enter_untouched_commits_shown_number() {
        const box = createTemporaryObject(number_box_component, test_case, { value: 12.6, x: 20, y: 20 })
        const spy = createTemporaryObject(spy_component, test_case, { target: box, signalName: "committed" })
        mouseClick(box, 10, 14)
        keyClick(Qt.Key_Return)
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], 13)
    }

    function test_number_box_escape_and_leaving() {
        const box = createTemporaryObject(number_box_component, test_case, { value: 4, x: 20, y: 20 })
        const other = createTemporaryObject(number_box_component, test_case, { value: 1, x: 20, y: 80 })
        const spy = createTemporaryObject(spy_component, test_case, { target: box, signalName: "committed" })
        const input = findChild(box, "valueInput")
        // Escape abandons the edit.
        mouseClick(box, 10, 14)
        input.text = "99"
        keyClick(Qt.Key_Escape)
        compare(input.text, "4")
        findChild(other, "valueInput").forceActiveFocus()
        compare(spy.count, 0)
        // Leaving without typing commits nothing; leaving after typing commits.
        mouseClick(box, 10, 14)
        findChild(other, "valueInput").forceActiveFocus()
        compare(spy.count, 0)
        mouseClick(box, 10, 14)
        input.text = "8"
        findChild(other, "valueInput").forceActiveFocus()
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], 8)
        // A value change while editing does not overwrite the typing.
        mouseClick(box, 10, 14)
        input.text = "5"
        box.value = 6
        compare(input.text, "5")
    }

    function test_number_box_set_value_action_edits_like_typing() {
        const box = createTemporaryObject(number_box_component, test_case, { value: 3, x: 20, y: 20 })
        const edited = createTemporaryObject(spy_component, test_case, { target: box, signalName: "text_edited" })
        const committed = createTemporaryObject(spy_component, test_case, { target: box, signalName: "committed" })
        const input = findChild(box, "valueInput")
        box.value = 4
        compare(edited.count, 0, "the box showing its value is not an edit")
        mouseClick(box, 10, 14)
        keyClick(Qt.Key_7)
        compare(edited.count, 1)
        verify(TestData.accessible_set_value(input, "42.5"))
        compare(input.text, "42.5")
        compare(edited.count, 2)
        compare(edited.signalArguments[1][0], "42.5")
        compare(committed.count, 0, "the action commits nothing by itself")
        keyClick(Qt.Key_Return)
        compare(committed.count, 1)
        compare(committed.signalArguments[0][0], 42.5)
        compare(edited.count, 2, "showing the value again is not an edit")
    }

    function test_number_box_label_or_icon() {
        const box = createTemporaryObject(number_box_component, test_case, { label: "X" })
        verify(findChild(box, "labelText").visible)
        verify(!findChild(box, "iconImage").visible)
        compare(findChild(box, "valueInput").Accessible.name, "X value")
        box.show_icon = true
        verify(!findChild(box, "labelText").visible)
        verify(findChild(box, "iconImage").visible)
    }

    function test_scroll_bar_press_and_drag_data() {
        return [
            { tag: "on the thumb", offset: 0, press: 10, after_press: 0, drag_to: 60, after_drag: -100 },
            { tag: "beside the thumb", offset: -300, press: 10, after_press: 0, drag_to: 500, after_drag: -300 },
            { tag: "centres the thumb", offset: 0, press: 100, after_press: -150, drag_to: 0, after_drag: 0 },
        ]
    }
    function test_scroll_bar_press_and_drag(data) {
        const bar = createTemporaryObject(scroll_bar_component, test_case,
                                          { content_length: 400, visible_length: 100, offset: data.offset })
        compare(bar.thumb_length, 50)
        mousePress(bar, 5, data.press)
        compare(bar.offset, data.after_press)
        verify(bar.dragging)
        mouseMove(bar, 5, data.drag_to)
        compare(bar.offset, data.after_drag)
        mouseRelease(bar, 5, data.drag_to)
        verify(!bar.dragging)
    }

    function test_scroll_bar_content_that_fits() {
        const bar = createTemporaryObject(scroll_bar_component, test_case,
                                          { content_length: 80, visible_length: 100 })
        compare(bar.thumb_length, 200)
        mousePress(bar, 5, 150)
        mouseMove(bar, 5, 20)
        mouseRelease(bar, 5, 20)
        compare(bar.offset, 0)
    }
}
