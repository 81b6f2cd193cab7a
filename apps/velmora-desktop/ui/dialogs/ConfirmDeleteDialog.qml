import QtQuick
import QtQuick.Layouts
import Velmora

// Asks before removing media that timeline clips use, since the clips go
// with it.
DialogFrame {
    id: root
    signal cancelled()

    readonly property int clip_count: AppState.confirm_delete_clip_count
    readonly property bool one_clip: Math.abs(clip_count - 1) < 0.000001

    card_width: 440
    title: "Remove media from project?"
    onCancelled: AppState.confirm_delete_dialog_open = false
    onBackdrop_clicked: AppState.confirm_delete_dialog_open = false

    CappedText {
        objectName: "messageArea"
        text: "\u201C" + AppState.confirm_delete_media_name + "\u201D is used by "
              + (root.one_clip ? "1 clip" : root.clip_count + " clips")
              + " on the timeline. Removing it from the library deletes "
              + (root.one_clip ? "that clip" : "those clips") + " too. You can undo this."
        max_height: root.column_room - root.spacing - 26
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.preferredHeight: 26
        spacing: AppStore.theme.space_8
        Item { Layout.fillWidth: true }
        DialogButton {
            objectName: "cancelButton"
            text: "Cancel"
            onClicked: root.cancelled()
        }
        DangerButton {
            objectName: "deleteButton"
            text: "Delete anyway"
            onClicked: {
                EditorStore.on_media_deleted(AppState.confirm_delete_media_id, true)
                AppState.confirm_delete_dialog_open = false
            }
        }
    }
}
