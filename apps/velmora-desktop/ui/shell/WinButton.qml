import QtQuick
import Velmora

// The launch screen's window button: the same design as the title bar's.
CaptionButton {
}
