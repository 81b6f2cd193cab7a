import QtQuick
import Velmora

// The preview pane's panel: header, viewport and the 30 px transport row.
// The picture and the transport controls come with the preview; the size of
// the viewport is reported here, once at start and once per real change.
PaneFrame {
    id: root
    objectName: "previewPanel"
    title: "Preview"

    readonly property real viewport_width: viewport.width
    readonly property real viewport_height: viewport.height

    Item {
        id: viewport
        objectName: "previewViewport"
        width: parent.width
        height: Math.max(0, parent.height - transport_row.height)
    }
    Item {
        id: transport_row
        objectName: "previewTransportRow"
        y: viewport.height
        width: parent.width
        height: 30
    }

    ChangeReaction {
        id: viewport_watch
        value: root.viewport_width + "x" + root.viewport_height
        arm_at_start: false
        onReacted: PreviewStore.viewport_changed(root.viewport_width, root.viewport_height)
    }
    // The first report waits until the workspace has laid itself out, then
    // the watch starts from the size it reported.
    function report_start() {
        PreviewStore.viewport_changed(viewport_width, viewport_height)
        viewport_watch.arm()
    }
    Component.onCompleted: Qt.callLater(report_start)
}
