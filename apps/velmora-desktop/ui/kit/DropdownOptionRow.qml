import QtQuick
import Velmora

// One option of a dropdown's list; a click reports its text.
ListRow {
    id: root
    property string option_text: ""
    property int option_index: 0
    signal picked(string text)

    label: option_text
    onClicked: root.picked(root.option_text)
}
