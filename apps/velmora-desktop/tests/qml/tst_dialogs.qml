import QtQuick
import QtTest
import Velmora
import VelmoraTest

TestCase {
    id: test_case
    name: "Dialogs"
    width: 1280
    height: 800
    visible: true
    when: windowShown

    property var dialog: null

    Component { id: message_component; MessageDialog {} }
    Component { id: confirm_component; ConfirmDeleteDialog {} }
    Component { id: project_component; ConfirmDeleteProjectDialog {} }
    Component { id: relink_component; RelinkDialog {} }
    Component { id: danger_component; DangerButton {} }

    function open(component, h) {
        dialog = component.createObject(test_case, { width: 1280, height: h || 800 })
        verify(dialog !== null)
        settle()
        return dialog
    }
    function item(name) { return findChild(dialog, name) }
    // Layouts settle at the next polish.
    function settle() { wait(50) }
    function near(a, b) {
        const x = Qt.color(a), y = Qt.color(b)
        return Math.abs(x.r - y.r) < 0.01 && Math.abs(x.g - y.g) < 0.01 && Math.abs(x.b - y.b) < 0.01
    }
    // grabImage crops by the item's parent-relative box, so grab the whole
    // case and map the point.
    function pixel(target, x, y) {
        const p = target.mapToItem(test_case, x, y)
        return grabImage(test_case).pixel(p.x, p.y)
    }
    function long_text(words) {
        let t = ""
        for (let i = 0; i < words; ++i)
            t += "failure" + i + " "
        return t
    }
    // The card stays inside the window with 24 px to spare, buttons included.
    function verify_card_inside(button_name) {
        const card = item("card")
        verify(card.y >= 24, "card top " + card.y)
        verify(card.y + card.height <= dialog.height - 24, "card bottom " + (card.y + card.height))
        const button = item(button_name)
        const bottom = button.mapToItem(dialog, 0, button.height).y
        verify(bottom <= dialog.height - 24, button_name + " bottom " + bottom)
    }

    function init() {
        AppStore.theme_index = 0
        EditorStore.session_error = ""
        EditorStore.missing_media_count = 0
        TestData.set_project_media([])
        TestData.record_calls()
        TestData.clear_calls()
    }
    function cleanup() {
        mouseMove(test_case, 1279, 799)
        if (dialog)
            dialog.destroy()
        dialog = null
        TestData.stop_recording()
        AppState.confirm_delete_dialog_open = false
        AppState.confirm_delete_project_dialog_open = false
        AppState.relink_dialog_open = false
        EditorStore.session_error = ""
    }

    function test_message_dialog() {
        EditorStore.session_error = "Could not open /tmp/a.velmora: <b>not</b> a project"
        open(message_component)
        const card = item("card")
        compare(card.width, 440)
        compare(card.x, (1280 - 440) / 2)
        compare(item("title").text, "Something went wrong")
        const message = item("message")
        compare(message.text, EditorStore.session_error)
        compare(message.textFormat, Text.PlainText)
        const ok = item("okButton")
        compare(ok.height, 26)
        fuzzyCompare(ok.width, findChild(ok, "label").implicitWidth + 32, 1)
        compare(ok.mapToItem(card, ok.width, 0).x, 440 - 24, "OK sits at the right edge")
        compare(pixel(ok, 3, 13), AppStore.theme.accent)
        mouseMove(ok, 10, 13)
        compare(pixel(ok, 3, 13), AppStore.theme.accent_hover)
        EditorStore.session_error = "Another failure"
        compare(message.text, "Another failure")
        mouseClick(item("backdrop"), 10, 10)
        compare(EditorStore.session_error, "Another failure", "the backdrop does not dismiss")
        mouseClick(ok)
        compare(EditorStore.session_error, "")
    }

    function test_long_messages_are_capped_data() {
        return [
            { tag: "message", component: message_component, button: "okButton", setup: () => { EditorStore.session_error = long_text(4000) } },
            { tag: "media delete", component: confirm_component, button: "deleteButton",
              setup: () => { AppState.confirm_delete_media_name = long_text(4000); AppState.confirm_delete_clip_count = 2 } },
            { tag: "project delete", component: project_component, button: "deleteButton",
              setup: () => { AppState.confirm_delete_project_name = long_text(4000) } },
        ]
    }
    function test_long_messages_are_capped(data) {
        data.setup()
        open(data.component, 700)
        verify_card_inside(data.button)
        const area = item("messageArea")
        verify(area.capped)
        verify(area.content_height > area.visible_height)
        area.scroll_to_y(-100000)
        compare(area.viewport_y, area.visible_height - area.content_height, "the message scrolls to its end")
        // A short message is not capped and the card shrinks to it.
        dialog.height = 2000
        EditorStore.session_error = "short"
        AppState.confirm_delete_media_name = "short"
        AppState.confirm_delete_project_name = "short"
        settle()
        verify(!area.capped)
        compare(area.height, item("message").implicitHeight)
    }

    function test_danger_button() {
        const button = danger_component.createObject(test_case, { text: "Delete anyway" })
        waitForRendering(button)
        fuzzyCompare(button.width, findChild(button, "label").implicitWidth + 32, 1)
        compare(button.height, 26)
        compare(pixel(button, 3, 13), Qt.color("#C83A3A"))
        compare(findChild(button, "label").color, Qt.color("#FFFFFF"))
        const spy = createTemporaryObject(spy_component, test_case, { target: button })
        mouseMove(button, 10, 13)
        compare(spy.count, 0, "hovering invokes nothing")
        compare(pixel(button, 3, 13), Qt.color("#D6453F"))
        mouseClick(button)
        compare(spy.count, 1)
        const narrow = button.width
        button.text = "Delete anyway and more"
        verify(button.width > narrow)
        AppStore.theme_index = 1
        compare(button.radius, 4)
        compare(pixel(button, 3, 13), Qt.color("#D6453F"))
        button.destroy()
    }
    Component { id: spy_component; SignalSpy { signalName: "clicked" } }

    function test_media_delete_message_data() {
        return [
            { tag: "one", name: "beach.mp4", n: 1,
              text: "\u201Cbeach.mp4\u201D is used by 1 clip on the timeline. Removing it from the library deletes that clip too. You can undo this." },
            { tag: "three", name: "beach.mp4", n: 3,
              text: "\u201Cbeach.mp4\u201D is used by 3 clips on the timeline. Removing it from the library deletes those clips too. You can undo this." },
            { tag: "zero", name: "a", n: 0,
              text: "\u201Ca\u201D is used by 0 clips on the timeline. Removing it from the library deletes those clips too. You can undo this." },
            { tag: "empty name", name: "", n: 2,
              text: "\u201C\u201D is used by 2 clips on the timeline. Removing it from the library deletes those clips too. You can undo this." },
        ]
    }
    function test_media_delete_message(data) {
        AppState.confirm_delete_media_name = data.name
        AppState.confirm_delete_clip_count = data.n
        open(confirm_component)
        compare(item("title").text, "Remove media from project?")
        compare(item("message").text, data.text)
    }

    function test_media_delete_answers_data() {
        return [
            { tag: "delete anyway", click: "deleteButton", calls: ["media_deleted:m7:true"] },
            { tag: "cancel", click: "cancelButton", calls: [] },
            { tag: "backdrop", click: "backdrop", calls: [] },
            { tag: "card", click: "card", calls: [], stays: true },
        ]
    }
    function test_media_delete_answers(data) {
        AppState.confirm_delete_media_id = "m7"
        AppState.confirm_delete_media_name = "beach.mp4"
        AppState.confirm_delete_clip_count = 1
        AppState.confirm_delete_dialog_open = true
        open(confirm_component)
        const cancel = item("cancelButton")
        const del = item("deleteButton")
        compare(del.mapToItem(item("card"), del.width, 0).x, 440 - 24)
        compare(del.x - cancel.x - cancel.width, 8)
        target_click(data.click)
        compare(TestData.calls, data.calls)
        compare(AppState.confirm_delete_dialog_open, !!data.stays)
        compare(AppState.confirm_delete_media_id, "m7", "the dialog keeps the media fields")
    }
    function target_click(name) {
        const target = item(name)
        if (name === "backdrop")
            mouseClick(target, 5, 5)
        else if (name === "card")
            mouseClick(target, 30, 10)
        else
            mouseClick(target)
    }

    function test_project_delete_answers_data() {
        return [
            { tag: "delete", click: "deleteButton", calls: ["delete_project:/d/trip.velmora"] },
            { tag: "cancel", click: "cancelButton", calls: [] },
            { tag: "backdrop", click: "backdrop", calls: [] },
            { tag: "card", click: "card", calls: [], stays: true },
        ]
    }
    function test_project_delete_answers(data) {
        AppState.confirm_delete_project_name = "Trip <i>2026</i>"
        AppState.confirm_delete_project_path = "/d/trip.velmora"
        AppState.confirm_delete_project_dialog_open = true
        open(project_component)
        compare(item("title").text, "Delete project?")
        compare(item("message").text,
                "\u201CTrip <i>2026</i>\u201D will be removed from your projects. This can't be undone.")
        compare(item("message").textFormat, Text.PlainText)
        compare(findChild(item("cancelButton"), "label").text, "Cancel")
        compare(findChild(item("deleteButton"), "label").text, "Delete")
        compare(pixel(item("deleteButton"), 3, 13), Qt.color("#C83A3A"))
        target_click(data.click)
        compare(TestData.calls, data.calls)
        compare(AppState.confirm_delete_project_dialog_open, !!data.stays)
    }

    function media(n, missing_every) {
        const out = []
        for (let i = 0; i < n; ++i)
            out.push({ id: String(100 + i), name: "clip" + i + ".mp4", path: "/media/clip" + i + ".mp4",
                       missing: missing_every(i) })
        return out
    }
    function visible_rows() {
        const out = []
        const list = item("mediaList")
        const walk = (it) => {
            for (let i = 0; i < it.children.length; ++i) {
                const c = it.children[i]
                if (c.objectName === "relinkRow")
                    out.push(c)
                else
                    walk(c)
            }
        }
        walk(list)
        return out
    }

    function test_relink_rows() {
        TestData.set_project_media(media(3, (i) => i !== 1))
        EditorStore.missing_media_count = 2
        AppState.relink_dialog_open = true
        open(relink_component)
        compare(item("card").width, 520)
        compare(item("title").text, "Relink missing media")
        const rows = visible_rows()
        compare(rows.length, 3)
        compare(rows.map((r) => r.height), [48, 0, 48])
        compare(rows.map((r) => r.visible), [true, false, true])
        compare(rows[2].y, 48, "no gap where the found item sits")
        compare(item("mediaList").height, 96)
        compare(findChild(rows[0], "nameText").text, "clip0.mp4")
        compare(findChild(rows[0], "pathText").text, "/media/clip0.mp4")
        const locate = findChild(rows[2], "locateButton")
        compare(findChild(locate, "label").text, "Locate\u2026")
        compare(locate.mapToItem(rows[2], 0, 0).y, 8 + 3)
        mouseClick(locate)
        mouseClick(locate)
        compare(TestData.calls, ["relink_media:102", "relink_media:102"])
        TestData.clear_calls()
        const folder = item("locateFolderButton")
        const later = item("laterButton")
        compare(folder.mapToItem(item("card"), 0, 0).x, 24)
        compare(later.mapToItem(item("card"), later.width, 0).x, 520 - 24)
        mouseClick(folder)
        compare(TestData.calls, ["relink_folder"])
        verify(AppState.relink_dialog_open, "locating a folder keeps the dialog")
        // One item found: its row collapses; the count still above 0.
        TestData.set_project_media(media(3, (i) => i === 0))
        EditorStore.missing_media_count = 1
        wait(20)
        verify(AppState.relink_dialog_open)
        compare(visible_rows().map((r) => r.height), [48, 0, 0])
        EditorStore.missing_media_count = 0
        tryCompare(AppState, "relink_dialog_open", false)
    }

    function test_relink_buttons() {
        TestData.set_project_media(media(1, () => true))
        EditorStore.missing_media_count = 0
        AppState.relink_dialog_open = true
        open(relink_component)
        const folder = item("locateFolderButton")
        compare(folder.opacity, 0.35)
        mouseClick(folder)
        compare(TestData.calls, [], "nothing to locate while the count is 0")
        mouseClick(item("card"), 30, 10)
        mouseClick(item("backdrop"), 5, 5)
        verify(AppState.relink_dialog_open)
        const later = item("laterButton")
        mouseMove(later, 5, 5)
        verify(near(pixel(later, 3, 13), Qt.tint(AppStore.theme.surface_raised, "#14FFFFFF")))
        mouseClick(later)
        verify(!AppState.relink_dialog_open)
    }

    function test_relink_list_is_capped() {
        TestData.set_project_media(media(60, () => true))
        EditorStore.missing_media_count = 60
        open(relink_component, 700)
        verify_card_inside("laterButton")
        const list = item("mediaList")
        compare(list.content_height, 60 * 48)
        verify(list.height < list.content_height)
        list.scroll_to_y(-100000)
        compare(list.viewport_y, list.height - 60 * 48)
        dialog.height = 600
        settle()
        verify_card_inside("laterButton")
    }
}
