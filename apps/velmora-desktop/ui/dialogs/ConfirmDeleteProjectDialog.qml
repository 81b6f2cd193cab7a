import QtQuick
import QtQuick.Layouts
import Velmora

// Asks before a project is deleted from the launch screen: deleting cannot
// be undone, so nothing is deleted until "Delete" is clicked.
DialogFrame {
    id: root
    signal cancelled()

    card_width: 440
    title: "Delete project?"
    onCancelled: AppState.confirm_delete_project_dialog_open = false
    onBackdrop_clicked: AppState.confirm_delete_project_dialog_open = false

    CappedText {
        objectName: "messageArea"
        text: "\u201C" + AppState.confirm_delete_project_name
              + "\u201D will be removed from your projects. This can't be undone."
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
            text: "Delete"
            onClicked: {
                EditorStore.on_delete_project_requested(AppState.confirm_delete_project_path)
                AppState.confirm_delete_project_dialog_open = false
            }
        }
    }
}
