import QtQuick
import QtTest
import Velmora
import VelmoraTest

TestCase {
    id: test_case
    name: "LaunchScreen"
    width: 1280
    height: 800
    visible: true
    when: windowShown

    property var screen: null
    // Keys the launch screen did not take reach the case.
    property var passed_keys: []
    Keys.onPressed: (event) => passed_keys.push(event.key)

    Component { id: launch_component; LaunchScreen {} }

    function summaries(n) {
        const rows = []
        for (let i = 0; i < n; ++i)
            rows.push({ name: "Project " + i, modified: i + " min ago", path: "/drafts/p" + i + ".velmora" })
        return rows
    }
    function item(name) { return findChild(screen, name) }
    function hex(c) { return Qt.color(c).toString() }
    function near(a, b) {
        const x = Qt.color(a), y = Qt.color(b)
        return Math.abs(x.r - y.r) < 0.01 && Math.abs(x.g - y.g) < 0.01 && Math.abs(x.b - y.b) < 0.01
    }
    // Layouts and positioners place their items at the next polish.
    function settle() { wait(50) }
    function rows() {
        const list = item("project_scroll")
        const out = []
        const column = findChild(list, "rowColumn")
        for (let i = 0; i < column.children.length; ++i)
            if (column.children[i].objectName === "projectRow")
                out.push(column.children[i])
        return out
    }
    // grabImage crops by the item's parent-relative box, so grab the whole
    // case and map the point.
    function pixel(target, x, y) {
        const p = target.mapToItem(test_case, x, y)
        return grabImage(test_case).pixel(p.x, p.y)
    }

    function init() {
        AppStore.theme_index = 0
        AppState.system_chrome = false
        AppState.confirm_delete_project_dialog_open = false
        AppState.confirm_delete_project_name = ""
        AppState.confirm_delete_project_path = ""
        UpdateBackend.available = false
        UpdateBackend.version = ""
        TemplatesBackend.state = "idle"
        TemplatesBackend.category = "all"
        WindowBackend.maximized = false
        TestData.set_projects([])
        TestData.record_calls()
        TestData.clear_calls()
        screen = launch_component.createObject(test_case, { width: 1280, height: 800 })
        verify(screen !== null)
        waitForRendering(screen)
    }
    function cleanup() {
        mouseMove(test_case, 1279, 799)
        screen.destroy()
        screen = null
        TestData.stop_recording()
        TestData.set_projects([])
    }

    function test_frame_geometry() {
        compare(item("titleStrip").height, 40)
        const rail = item("rail")
        compare(rail.width, 252)
        compare(item("railDivider").x, 251)
        compare(item("contentArea").x, 252)
        compare(item("contentArea").width, 1280 - 252)
        const brand = item("brandRow")
        compare(brand.mapToItem(rail, 0, 0).x, 24)
        compare(brand.width, 204)
        for (const name of ["homeEntry", "templatesEntry", "learnEntry"]) {
            compare(item(name).width, 204, name)
            compare(item(name).height, 34, name)
        }
        compare(item("templatesEntry").y - item("homeEntry").y, 36)
        compare(item("productName").text, "Velmora")
        compare(item("tagline").text, "Prompt-to-edit video")
        screen.width = 1600
        settle()
        compare(rail.width, 252)
        compare(item("contentArea").width, 1600 - 252)
        // The divider is the only line between rail and content.
        const c = pixel(screen, 251, 300)
        verify(c.r > 0.09 && c.r < 0.2, "divider is a faint white over the background: " + c)
        compare(pixel(screen, 250, 300), AppStore.theme.bg)
    }

    function test_caption_buttons() {
        const close = findChild(item("closeHost"), "closeButton")
        const max = findChild(item("maximizeHost"), "maximizeButton")
        const min = findChild(item("minimizeHost"), "minimizeButton")
        compare(close.mapToItem(screen, close.width, 0).x, 1280, "flush right")
        compare(max.mapToItem(screen, 0, 0).x, 1280 - 88)
        compare(min.mapToItem(screen, 0, 0).x, 1280 - 132)
        compare(close.height, 40)
        compare(max.icon, "square")
        mouseClick(min)
        mouseClick(max)
        mouseClick(close)
        compare(TestData.calls, ["minimize", "toggle_maximize", "close"])
        WindowBackend.maximized = true
        compare(max.icon, "copy")
        // Hover: close turns red, the others a faint white.
        mouseMove(max, 22, 20)
        verify(near(pixel(max, 5, 5), Qt.tint(AppStore.theme.bg, "#14FFFFFF")))
        mouseMove(close, 22, 20)
        compare(pixel(close, 5, 5), Qt.color("#E81123"))
        AppState.system_chrome = true
        verify(!item("closeHost").item && !item("maximizeHost").item && !item("minimizeHost").item)
        compare(item("titleStrip").height, 40)
    }

    function test_title_strip_drag_threshold_data() {
        return [
            { tag: "within 2 px", dx: 2, dy: 2, moves: 0 },
            { tag: "2.5 px across", dx: 2.5, dy: 0, moves: 1 },
            { tag: "3 px down", dx: 0, dy: 3, moves: 1 },
        ]
    }
    function test_title_strip_drag_threshold(data) {
        const area = item("dragArea")
        mousePress(area, 300, 20)
        mouseMove(area, 300 + data.dx, 20 + data.dy)
        mouseRelease(area, 300 + data.dx, 20 + data.dy)
        compare(TestData.calls.filter((c) => c === "begin_move").length, data.moves)
    }
    function test_title_strip_double_click_toggles() {
        mouseDoubleClickSequence(item("dragArea"), 400, 20)
        compare(TestData.calls.filter((c) => c === "toggle_maximize").length, 1)
    }

    function test_rail_switches_views_data() {
        return [
            { tag: "idle loads", state: "idle", refresh: ["refresh:all"] },
            { tag: "loading", state: "loading", refresh: [] },
            { tag: "results", state: "results", refresh: [] },
            { tag: "error", state: "error", refresh: [] },
            { tag: "Idle is not idle", state: "Idle", refresh: [] },
        ]
    }
    function test_rail_switches_views(data) {
        verify(item("homeEntry").active)
        verify(!item("templatesEntry").active)
        verify(item("homeViewHost").item !== null)
        TemplatesBackend.state = data.state
        mouseClick(item("templatesEntry"))
        compare(screen.view, "templates")
        verify(item("templatesEntry").active)
        verify(!item("homeEntry").active)
        compare(item("homeViewHost").item, null)
        compare(TestData.calls, data.refresh)
        mouseClick(item("homeEntry"))
        compare(screen.view, "home")
        verify(item("homeViewHost").item !== null)
    }

    function test_learn_entry_is_inert() {
        const learn = item("learnEntry")
        compare(findChild(learn, "badgeText").text, "Soon")
        compare(findChild(learn, "label").color, AppStore.theme.text_muted)
        mouseMove(learn, 50, 17)
        compare(learn.color, Qt.rgba(0, 0, 0, 0))
        mouseClick(learn)
        compare(screen.view, "home")
        verify(item("homeEntry").active)
        compare(TestData.calls, [])
    }

    function test_rail_entry_colours() {
        const templates = item("templatesEntry")
        compare(templates.color, Qt.rgba(0, 0, 0, 0))
        compare(findChild(templates, "label").color, AppStore.theme.text)
        mouseMove(templates, 50, 17)
        compare(templates.color, Qt.color("#0AFFFFFF"))
        const home = item("homeEntry")
        compare(home.color, Qt.color("#12FFFFFF"))
        compare(findChild(home, "label").color, AppStore.theme.accent)
        mouseMove(home, 50, 17)
        compare(home.color, Qt.color("#12FFFFFF"), "the active entry shows no hover change")
        AppStore.theme_index = 1
        compare(findChild(home, "label").color, Qt.color("#FFB454"))
        compare(home.radius, 7)
    }

    function test_update_banner() {
        compare(item("updateBannerHost").item, null)
        const brand_y = item("brandRow").y
        UpdateBackend.version = "2.4.0"
        UpdateBackend.available = true
        settle()
        const banner = item("updateBannerHost").item
        verify(banner !== null)
        compare(banner.width, 204)
        compare(banner.height, 30)
        compare(banner.mapToItem(item("rail"), 0, 0).y + 30, item("rail").height - 24)
        compare(item("brandRow").y, brand_y)
        compare(findChild(banner, "text").text, "Update available \u2014 2.4.0")
        const rest = pixel(banner, 2, 15)
        mouseMove(banner, 100, 15)
        const lit = pixel(banner, 2, 15)
        verify(lit.g > rest.g, "the tint strengthens under the pointer")
        mouseClick(banner)
        mouseClick(banner)
        compare(TestData.calls, ["open_update", "open_update"])
        UpdateBackend.version = "2.4.0-beta.1+build.20261217.very.long.suffix"
        compare(findChild(banner, "text").width, 184)
        verify(findChild(banner, "text").truncated)
    }

    function test_home_view_cards() {
        const new_card = item("newProjectCard")
        const open_card = item("openFileCard")
        compare(new_card.height, 156)
        compare(open_card.width, 320)
        compare(new_card.width, Math.min(700, 1028 - 60 - 330))
        compare(open_card.x - new_card.x - new_card.width, 10)
        compare(findChild(new_card, "title").text, "New project")
        compare(findChild(open_card, "title").text, "Open file\u2026")
        compare(findChild(open_card, "description").text, "Import a .velmora into your projects.")
        compare(findChild(new_card, "icon").name, "plus")
        compare(findChild(open_card, "icon").name, "folder-open")
        const tile = findChild(open_card, "iconTile")
        compare(tile.mapToItem(open_card, 0, 0), Qt.point(16, 16))
        const desc = findChild(open_card, "description")
        compare(desc.mapToItem(open_card, 0, 0).y + desc.height, 140)
        compare(pixel(open_card, 100, 60), AppStore.theme.surface_raised)
        mouseMove(open_card, 100, 60)
        compare(pixel(open_card, 100, 60), AppStore.theme.surface_high)
        compare(open_card.border.color, Qt.color("#33FFFFFF"))
        mouseMove(new_card, 100, 60)
        compare(new_card.border.color, AppStore.theme.accent)
        compare(pixel(findChild(new_card, "iconTile"), 2, 20), AppStore.theme.accent)
        mouseClick(new_card)
        mouseClick(open_card, 20, 140)
        compare(TestData.calls, ["new", "open"])
        screen.width = 2000
        settle()
        compare(new_card.width, 700, "the new-project card stops at 700 px")
        compare(open_card.width, 320)
    }

    function test_empty_state_and_first_project() {
        const home = item("homeView")
        compare(findChild(home, "countBadgeHost").item, null)
        compare(findChild(home, "projectListHost").item, null)
        const empty = findChild(home, "emptyState")
        verify(empty !== null)
        compare(findChild(empty, "headline").text, "No projects yet")
        compare(findChild(empty, "hint").text, "New projects you create are saved automatically and appear here.")
        compare(empty.width, 1028 - 60)
        compare(findChild(home, "sectionTitle").text, "Your projects")
        TestData.set_projects(summaries(1))
        settle()
        compare(findChild(home, "emptyStateHost").item, null)
        const badge = findChild(home, "countBadgeHost").item
        compare(findChild(badge, "countText").text, "1")
        compare(badge.width, findChild(badge, "countText").implicitWidth + 16)
        verify(findChild(home, "projectListHost").item !== null)
        TestData.set_projects(summaries(123))
        compare(findChild(badge, "countText").text, "123")
        TestData.set_projects([])
        verify(findChild(home, "emptyStateHost").item !== null)
        compare(findChild(home, "countBadgeHost").item, null)
    }

    function test_projects_listed_in_model_order() {
        // The data side publishes the newest first; the list keeps that order.
        TestData.set_projects([
            { name: "Wedding cut", modified: "just now", path: "/d/wedding.velmora" },
            { name: "Trip", modified: "2 hours ago", path: "/d/trip.velmora" },
            { name: "Old reel", modified: "3 days ago", path: "/d/old.velmora" },
        ])
        settle()
        const list = rows()
        compare(list.length, 3)
        compare(list.map((r) => r.name), ["Wedding cut", "Trip", "Old reel"])
        compare(list.map((r) => r.modified), ["just now", "2 hours ago", "3 days ago"])
        compare(list.map((r) => r.y), [0, 54, 108])
        compare(list[0].height, 52)
        compare(list[0].width, 1028 - 60)
        mouseClick(list[1], 200, 26)
        compare(TestData.calls, ["open_project:/d/trip.velmora"])
    }

    function test_row_layout_and_elision() {
        TestData.set_projects([{ name: "A name so long that it cannot possibly fit inside the row's text column at all, not even on a very wide screen, no matter what".repeat(3), modified: "x", path: "/p" }])
        settle()
        const row = rows()[0]
        const thumb = findChild(row, "thumbnail")
        compare(thumb.mapToItem(row, 0, 0), Qt.point(8, 9))
        compare(thumb.width, 56)
        const name = findChild(row, "nameText")
        compare(name.mapToItem(row, 0, 0).x, 74)
        compare(name.width, row.width - 158)
        verify(name.truncated)
        const hint = findChild(row, "openHint")
        compare(hint.mapToItem(row, 0, 0).x, row.width - 74)
    }

    function test_row_hover_and_delete_asks_first() {
        TestData.set_projects(summaries(2))
        settle()
        const row = rows()[0]
        const hint = findChild(row, "openHint")
        compare(hint.opacity, 0)
        compare(findChild(row, "deleteButtonHost").item, null, "no Delete button before the pointer comes")
        mouseMove(row, 100, 26)
        compare(hint.opacity, 1)
        compare(findChild(row, "background").color, Qt.color("#0AFFFFFF"))
        const host = findChild(row, "deleteButtonHost")
        verify(host.item !== null)
        compare(host.x, row.width - 74)
        compare(host.y, 12)
        compare(findChild(host.item, "deleteLabel").opacity, 0)
        // The right slot reads "Open" above and below the Delete band.
        mouseMove(row, row.width - 40, 5)
        compare(hint.opacity, 1)
        mouseClick(row, row.width - 40, 5)
        compare(TestData.calls, ["open_project:/drafts/p0.velmora"])
        TestData.clear_calls()
        mouseMove(row, row.width - 40, 26)
        compare(hint.opacity, 0)
        compare(findChild(host.item, "deleteLabel").opacity, 1)
        verify(row.hovered)
        verify(near(pixel(findChild(host.item, "deleteFace"), 2, 14),
                    Qt.tint(Qt.tint(AppStore.theme.bg, "#0AFFFFFF"), "#33E81123")))
        mouseClick(row, row.width - 40, 26)
        compare(TestData.calls, [], "deleting asks first")
        verify(AppState.confirm_delete_project_dialog_open)
        compare(AppState.confirm_delete_project_name, "Project 0")
        compare(AppState.confirm_delete_project_path, "/drafts/p0.velmora")
        mouseMove(test_case, 5, 5)
        compare(findChild(row, "deleteButtonHost").item, null)
        compare(findChild(row, "background").color, Qt.rgba(0, 0, 0, 0))
    }

    function test_list_keys_data() {
        return [
            { tag: "down", keys: [Qt.Key_Down], expect: (h, c) => -40 },
            { tag: "down down up", keys: [Qt.Key_Down, Qt.Key_Down, Qt.Key_Up], expect: (h, c) => -40 },
            { tag: "up at top", keys: [Qt.Key_Up], expect: (h, c) => 0 },
            { tag: "page down", keys: [Qt.Key_PageDown], expect: (h, c) => -h },
            { tag: "end", keys: [Qt.Key_End], expect: (h, c) => h - c },
            { tag: "end then down", keys: [Qt.Key_End, Qt.Key_Down], expect: (h, c) => h - c },
            { tag: "end then home", keys: [Qt.Key_End, Qt.Key_Home], expect: (h, c) => 0 },
        ]
    }
    function test_list_keys(data) {
        TestData.set_projects(summaries(40))
        settle()
        const list = item("project_scroll")
        compare(list.content_height, 40 * 52 + 39 * 2)
        verify(list.v_overflow)
        verify(findChild(list, "verticalBarHost").item !== null, "an overflowing list has its bar")
        mousePress(rows()[0], 100, 26)
        mouseRelease(rows()[0], 100, 26)
        TestData.clear_calls()
        for (const k of data.keys)
            keyClick(k)
        compare(list.viewport_y, data.expect(list.visible_height, list.content_height))
        verify(list.scrolling || data.expect(list.visible_height, list.content_height) === 0)
    }

    function test_list_passes_other_keys_on() {
        TestData.set_projects(summaries(40))
        settle()
        mouseClick(rows()[0], 100, 26)
        passed_keys = []
        keyClick(Qt.Key_A)
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_Down)
        compare(passed_keys, [Qt.Key_A, Qt.Key_Space])
        compare(item("project_scroll").viewport_y, -40)
    }

    function test_long_description_wraps_upwards() {
        const card = item("openFileCard")
        const title = findChild(card, "title")
        const desc = findChild(card, "description")
        const one_line_title_y = title.mapToItem(card, 0, 0).y
        card.description = "A description long enough to need several lines inside the card's two hundred and eighty-eight pixels of text width"
        settle()
        verify(desc.lineCount > 1)
        compare(desc.mapToItem(card, 0, 0).y + desc.height, 140)
        verify(title.mapToItem(card, 0, 0).y < one_line_title_y, "the title moves up")
        compare(findChild(card, "iconTile").mapToItem(card, 0, 0), Qt.point(16, 16))
    }

    function test_short_list_keeps_still() {
        TestData.set_projects(summaries(1))
        settle()
        const list = item("project_scroll")
        verify(!list.v_overflow)
        compare(findChild(list, "verticalBarHost").item, null)
        list.scroll_to_y(-100)
        compare(list.viewport_y, 0)
    }

    function test_bars_fade_after_scrolling() {
        TestData.set_projects(summaries(40))
        settle()
        const list = item("project_scroll")
        tryCompare(list, "bars_opacity", 0, 3000)
        list.scroll_to_y(-200)
        verify(list.scrolling)
        tryCompare(list, "bars_opacity", 1, 1000)
        tryCompare(list, "scrolling", false, 2000)
        tryCompare(list, "bars_opacity", 0, 1000)
        verify(findChild(list, "verticalBarHost").item !== null)
    }

    function test_theme_follows() {
        TestData.set_projects(summaries(1))
        for (const [index, bg] of [[0, "#141414"], [1, "#191512"], [2, "#12161F"]]) {
            AppStore.theme_index = index
            waitForRendering(screen)
            compare(pixel(screen, 600, 20), Qt.color(bg), "theme " + index)
        }
    }
}
