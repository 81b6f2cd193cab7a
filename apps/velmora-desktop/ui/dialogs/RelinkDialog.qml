import QtQuick
import QtQuick.Layouts
import Velmora

// Lists the open project's missing media right after it opens, to relink
// them one by one or from a folder, or to put it off. A long list scrolls
// inside the card so the buttons stay in the window.
DialogFrame {
    id: root
    signal locate_folder()
    signal dismissed()

    readonly property var media_model: EditorStore.project.media
    readonly property int missing_count: EditorStore.missing_media_count
    readonly property real explanation_height: explanation.implicitHeight
    readonly property real list_natural_height: rows.implicitHeight
    readonly property real list_max_height: Math.max(0, column_room - explanation_height - 2 * spacing - 26)

    card_width: 520
    title: "Relink missing media"
    onLocate_folder: EditorStore.on_relink_folder_requested()
    onDismissed: AppState.relink_dialog_open = false

    // Closes by itself once a publication reports nothing missing.
    ChangeReaction {
        value: root.missing_count
        onReacted: if (EditorStore.missing_media_count === 0) AppState.relink_dialog_open = false
    }

    VelmoraText {
        id: explanation
        objectName: "explanation"
        Layout.fillWidth: true
        text: "Some files in this project moved or were deleted. Clips stay on the timeline; locate each file to restore its preview and playback."
        style: AppStore.theme.typography.caption
        color: AppStore.theme.text_secondary
        wrapMode: Text.Wrap
    }
    ScrollArea {
        id: list_area
        objectName: "mediaList"
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(root.list_natural_height, root.list_max_height)
        implicitHeight: Math.min(root.list_natural_height, root.list_max_height)
        Column {
            id: rows
            width: list_area.width
            Repeater {
                model: root.media_model
                delegate: RelinkMediaRow {
                    required property var modelData
                    required property int index
                    objectName: "relinkRow"
                    width: rows.width
                    media: modelData
                }
            }
        }
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.preferredHeight: 26
        spacing: AppStore.theme.space_10
        DialogButton {
            objectName: "locateFolderButton"
            text: "Locate folder"
            enabled: root.missing_count > 0
            onClicked: root.locate_folder()
        }
        Item { Layout.fillWidth: true }
        DialogButton {
            objectName: "laterButton"
            text: "Later"
            onClicked: root.dismissed()
        }
    }
}
