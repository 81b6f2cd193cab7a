import QtQuick
import QtQuick.Layouts
import Velmora

// Reports a failed session request; "OK" clears the error.
DialogFrame {
    id: root
    signal dismissed()

    card_width: 440
    title: "Something went wrong"
    onDismissed: EditorStore.session_error = ""

    CappedText {
        objectName: "messageArea"
        text: EditorStore.session_error
        max_height: root.column_room - root.spacing - 26
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.preferredHeight: 26
        spacing: 0
        Item { Layout.fillWidth: true }
        DialogButton {
            objectName: "okButton"
            text: "OK"
            accent: true
            onClicked: root.dismissed()
        }
    }
}
