import QtQuick
import Velmora

// One preset of the animation dropdown's list; a click reports its id.
ListRow {
    id: root
    property string preset_id: ""
    signal picked(string id)

    onClicked: root.picked(root.preset_id)
}
