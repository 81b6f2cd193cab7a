import QtQuick
import QtQuick.Layouts
import Velmora

// The window's content while no project is open: its own title strip with
// the caption buttons, the rail (brand, views, update banner) and the view
// the rail chose.
Rectangle {
    id: root
    property string view: "home"

    color: AppStore.theme.bg

    // The first visit to the gallery loads the catalogue; later visits show
    // what was published.
    function show_templates() {
        view = "templates"
        if (TemplatesBackend.state === "idle")
            TemplatesBackend.refresh(TemplatesBackend.category)
    }

    Rectangle {
        id: title_strip
        objectName: "titleStrip"
        width: root.width
        height: AppStore.theme.bar_height
        color: AppStore.theme.bg

        MouseArea {
            objectName: "dragArea"
            anchors.fill: parent
            property point press_point: Qt.point(0, 0)
            onPressed: (mouse) => press_point = Qt.point(mouse.x, mouse.y)
            onPositionChanged: (mouse) => {
                if (pressed && (Math.abs(mouse.x - press_point.x) > 2 || Math.abs(mouse.y - press_point.y) > 2))
                    WindowBackend.begin_move()
            }
            onDoubleClicked: WindowBackend.toggle_maximize()
        }
        Row {
            objectName: "captionRow"
            anchors.right: parent.right
            height: parent.height
            visible: !AppState.system_chrome
            Loader {
                objectName: "minimizeHost"
                active: !AppState.system_chrome
                sourceComponent: WinButton {
                    objectName: "minimizeButton"
                    height: title_strip.height
                    icon: "minus"
                    onClicked: WindowBackend.minimize()
                }
            }
            Loader {
                objectName: "maximizeHost"
                active: !AppState.system_chrome
                sourceComponent: WinButton {
                    objectName: "maximizeButton"
                    height: title_strip.height
                    icon: WindowBackend.maximized ? "copy" : "square"
                    onClicked: WindowBackend.toggle_maximize()
                }
            }
            Loader {
                objectName: "closeHost"
                active: !AppState.system_chrome
                sourceComponent: WinButton {
                    objectName: "closeButton"
                    height: title_strip.height
                    icon: "x"
                    is_close: true
                    onClicked: WindowBackend.close()
                }
            }
        }
    }

    Item {
        id: body
        objectName: "body"
        y: title_strip.height
        width: root.width
        height: root.height - y

        Rectangle {
            id: rail
            objectName: "rail"
            width: 252
            height: body.height
            color: AppStore.theme.bg

            Rectangle {
                objectName: "railDivider"
                x: 252 - width
                width: AppStore.theme.hairline
                height: rail.height
                color: "#12FFFFFF"
            }

            ColumnLayout {
                x: AppStore.theme.space_24
                y: AppStore.theme.space_8
                width: 252 - 2 * AppStore.theme.space_24
                height: rail.height - AppStore.theme.space_8 - AppStore.theme.space_24
                spacing: AppStore.theme.space_16

                RowLayout {
                    objectName: "brandRow"
                    Layout.fillWidth: true
                    spacing: AppStore.theme.space_8
                    Image {
                        objectName: "logo"
                        Layout.preferredWidth: 28
                        Layout.preferredHeight: 28
                        Layout.alignment: Qt.AlignVCenter
                        source: "qrc:/velmora/app_icon.png"
                        sourceSize: Qt.size(56, 56)
                        fillMode: Image.PreserveAspectFit
                        smooth: true
                        Accessible.role: Accessible.Graphic
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        spacing: 0
                        VelmoraText {
                            objectName: "productName"
                            Layout.fillWidth: true
                            text: "Velmora"
                            style: AppStore.theme.typography.title
                        }
                        VelmoraText {
                            objectName: "tagline"
                            Layout.fillWidth: true
                            text: "Prompt-to-edit video"
                            style: AppStore.theme.typography.caption
                            color: AppStore.theme.text_muted
                        }
                    }
                }

                ColumnLayout {
                    objectName: "navigation"
                    Layout.fillWidth: true
                    spacing: 2
                    RailNav {
                        objectName: "homeEntry"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 34
                        label: "Home"
                        active: root.view === "home"
                        onClicked: root.view = "home"
                    }
                    RailNav {
                        objectName: "templatesEntry"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 34
                        label: "Templates"
                        active: root.view === "templates"
                        onClicked: root.show_templates()
                    }
                    RailNav {
                        objectName: "learnEntry"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 34
                        label: "Learn"
                        badge: "Soon"
                        enabled: false
                    }
                }

                Item { Layout.fillHeight: true }

                Loader {
                    objectName: "updateBannerHost"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 30
                    active: UpdateBackend.available
                    visible: active
                    sourceComponent: UpdateBanner { objectName: "updateBanner" }
                }
            }
        }

        Rectangle {
            id: content
            objectName: "contentArea"
            x: 252
            width: body.width - 252
            height: body.height
            color: AppStore.theme.bg

            Loader {
                objectName: "homeViewHost"
                anchors.fill: parent
                active: root.view === "home"
                sourceComponent: HomeView { objectName: "homeView" }
            }
        }
    }
}
