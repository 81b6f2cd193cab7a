import QtQuick
import QtQuick.Layouts
import Velmora

// One missing media item of the relink dialog: name, source path and a
// "Locate…" button. Items that are not missing take no room.
Item {
    id: root
    property int index: -1
    property var media: null
    readonly property bool missing: media ? media.missing === true : false

    visible: missing
    implicitHeight: missing ? 48 : 0
    height: implicitHeight

    RowLayout {
        x: 0
        y: AppStore.theme.space_8
        width: root.width
        height: Math.max(0, root.height - 2 * AppStore.theme.space_8)
        spacing: AppStore.theme.space_8

        // Centred as a block: spacer items would add their own spacing and
        // outgrow the row with taller fonts.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            Layout.minimumWidth: 0
            spacing: 2
            VelmoraText {
                objectName: "nameText"
                Layout.fillWidth: true
                text: root.media ? root.media.name : ""
                style: AppStore.theme.typography.label
                elide: Text.ElideRight
            }
            VelmoraText {
                objectName: "pathText"
                Layout.fillWidth: true
                text: root.media ? root.media.path : ""
                style: AppStore.theme.typography.caption
                color: AppStore.theme.text_muted
                elide: Text.ElideRight
            }
        }
        DialogButton {
            objectName: "locateButton"
            Layout.alignment: Qt.AlignVCenter
            Layout.minimumWidth: implicitWidth
            Layout.maximumWidth: implicitWidth
            text: "Locate\u2026"
            accent: true
            onClicked: EditorStore.on_relink_media_requested(root.media ? root.media.id : "")
        }
    }
}
