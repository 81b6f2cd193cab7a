import QtQuick
import Velmora

Rectangle {
    width: AppStore.theme.hairline
    color: AppStore.theme.divider
}
