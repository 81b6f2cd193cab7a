import QtQuick
import QtQuick.Layouts
import Velmora

// The modal card of the window's dialogs: a dark backdrop that takes every
// pointer event, a shadowed card centred in the window and a column (24 px
// padding, 16 px spacing) starting with the title. The card never grows
// past the window less `margin` on each side: the dialogs cap their long
// parts with `column_room`.
Item {
    id: root
    property real card_width: 440
    property string title: ""
    property real margin: 24
    default property alias content: column.data
    signal backdrop_clicked()

    readonly property real padding: AppStore.theme.space_24
    readonly property real spacing: AppStore.theme.space_16
    readonly property real column_width: card_width - 2 * padding
    // Height the column may take below the title and its gap.
    readonly property real column_room: Math.max(0, height - 2 * margin - 2 * padding - title_text.implicitHeight - spacing)
    readonly property alias card: card

    Rectangle {
        objectName: "backdrop"
        anchors.fill: parent
        color: "#A0000000"
        MouseArea {
            objectName: "backdropTouch"
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onClicked: root.backdrop_clicked()
            onWheel: (wheel) => wheel.accepted = true
        }
    }

    BorderImage {
        objectName: "cardShadow"
        x: card.x - 32
        y: card.y - 32 + 8
        width: card.width + 64
        height: card.height + 64
        border { left: 24; top: 24; right: 24; bottom: 24 }
        source: "qrc:/velmora/popup_shadow.png"
    }

    Rectangle {
        id: card
        objectName: "card"
        width: root.card_width
        height: column.implicitHeight + 2 * root.padding
        x: Math.round((root.width - width) / 2)
        y: Math.round((root.height - height) / 2)
        color: AppStore.theme.surface_raised
        border.width: 1
        border.color: "#14FFFFFF"
        radius: AppStore.theme.radius_dialog

        MouseArea {
            objectName: "cardTouch"
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: (wheel) => wheel.accepted = true
        }

        ColumnLayout {
            id: column
            x: root.padding
            y: root.padding
            width: root.column_width
            spacing: root.spacing

            VelmoraText {
                id: title_text
                objectName: "title"
                Layout.fillWidth: true
                text: root.title
                style: AppStore.theme.typography.title
            }
        }
    }
}
