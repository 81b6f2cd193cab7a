import QtQuick
import QtTest
import Velmora
import VelmoraTest

// The launch screen in the real window: its host, and the delete question
// answered by the window's keys and by the card's buttons.
TestCase {
    id: test_case
    name: "LaunchRoad"
    visible: true
    when: windowShown

    property var win: null
    Component { id: main_component; Main {} }

    function item(name) { return findChild(win.contentItem, name) }
    function press(key) {
        const event = { key: key, modifiers: Qt.NoModifier, accepted: false }
        win.handle_key(event)
        return event.accepted
    }
    function first_row() {
        const column = item("rowColumn")
        for (let i = 0; i < column.children.length; ++i)
            if (column.children[i].objectName === "projectRow")
                return column.children[i]
        return null
    }
    function ask_to_delete_first() {
        const row = first_row()
        mouseMove(row, 100, 26)
        mouseMove(row, row.width - 40, 26)
        mouseClick(row, row.width - 40, 26)
        tryVerify(() => item("confirmDeleteProjectDialogHost").item !== null)
        wait(50)
        return item("confirmDeleteProjectDialogHost").item
    }

    function init() {
        AppState.launch_screen_open = true
        AppState.confirm_delete_project_dialog_open = false
        EditorStore.session_error = ""
        TestData.set_projects([
            { name: "Newest", modified: "just now", path: "/d/newest.velmora" },
            { name: "Older", modified: "yesterday", path: "/d/older.velmora" },
        ])
        TestData.record_calls()
        win = main_component.createObject(null)
        win.width = 1280
        win.height = 800
        win.show()
        tryVerify(() => win.visible)
        tryVerify(() => item("launchScreenHost").item !== null)
        wait(50)
        TestData.clear_calls()
    }
    function cleanup() {
        win.destroy()
        win = null
        TestData.stop_recording()
        TestData.set_projects([])
        AppState.confirm_delete_project_dialog_open = false
        EditorStore.session_error = ""
    }

    function test_host_builds_the_launch_screen() {
        const screen = item("launchScreenHost").item
        compare(screen.width, 1280)
        compare(screen.height, 800)
        compare(screen.view, "home")
        compare(first_row().name, "Newest")
        AppState.launch_screen_open = false
        compare(item("launchScreenHost").item, null)
        AppState.launch_screen_open = true
        compare(item("launchScreenHost").item.view, "home", "a new launch screen starts at home")
    }

    function test_delete_question_answers_data() {
        return [
            { tag: "escape cancels", answer: "escape", calls: [] },
            { tag: "return does nothing", answer: "return", calls: [], stays: true },
            { tag: "cancel", answer: "cancelButton", calls: [] },
            { tag: "delete", answer: "deleteButton", calls: ["delete_project:/d/newest.velmora"] },
        ]
    }
    function test_delete_question_answers(data) {
        const dialog = ask_to_delete_first()
        compare(findChild(dialog, "message").text,
                "\u201CNewest\u201D will be removed from your projects. This can't be undone.")
        compare(TestData.calls, [])
        if (data.answer === "escape")
            verify(press(Qt.Key_Escape))
        else if (data.answer === "return")
            verify(press(Qt.Key_Return))
        else
            mouseClick(findChild(dialog, data.answer))
        compare(TestData.calls, data.calls)
        compare(AppState.confirm_delete_project_dialog_open, !!data.stays)
        verify(item("launchScreenHost").item !== null)
    }

    function test_message_over_the_question() {
        ask_to_delete_first()
        EditorStore.session_error = "Could not delete the draft"
        verify(item("messageDialogHost").item !== null)
        verify(press(Qt.Key_Escape))
        compare(EditorStore.session_error, "", "the message goes first")
        verify(AppState.confirm_delete_project_dialog_open)
        verify(press(Qt.Key_Escape))
        verify(!AppState.confirm_delete_project_dialog_open)
    }
}
