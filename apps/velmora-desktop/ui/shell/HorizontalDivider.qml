import QtQuick
import Velmora

Rectangle {
    height: AppStore.theme.hairline
    color: AppStore.theme.divider
}
