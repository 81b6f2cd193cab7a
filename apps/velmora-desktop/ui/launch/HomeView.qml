import QtQuick
import QtQuick.Layouts
import Velmora

// The launch screen's default page: start a new project, open a file, or
// pick one of the user's projects.
ColumnLayout {
    id: root
    readonly property int project_count: EditorStore.projects ? EditorStore.projects.count : 0
    readonly property bool has_projects: project_count > 0

    spacing: AppStore.theme.space_24

    ColumnLayout {
        objectName: "heading"
        Layout.fillHeight: false
        Layout.topMargin: AppStore.theme.space_16
        Layout.leftMargin: AppStore.theme.space_30
        Layout.rightMargin: AppStore.theme.space_30
        Layout.fillWidth: true
        spacing: AppStore.theme.space_4
        VelmoraText {
            objectName: "title"
            Layout.fillWidth: true
            text: "Start a project"
            style: ({ size: 22, weight: 600, italic: false })
        }
        VelmoraText {
            objectName: "subtitle"
            Layout.fillWidth: true
            text: "Create a new edit, or pick up where you left off."
            style: AppStore.theme.typography.body
            color: AppStore.theme.text_secondary
        }
    }

    RowLayout {
        objectName: "actionRow"
        Layout.leftMargin: AppStore.theme.space_30
        Layout.rightMargin: AppStore.theme.space_30
        Layout.fillWidth: true
        Layout.minimumHeight: 156
        Layout.maximumHeight: 156
        Layout.preferredHeight: 156
        // The gap is the open card's margin, so the empty filler adds none.
        spacing: 0
        ActionCard {
            objectName: "newProjectCard"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.maximumWidth: 700
            Layout.minimumWidth: implicitWidth
            Layout.alignment: Qt.AlignLeft | Qt.AlignTop
            title: "New project"
            description: "Start with a blank timeline."
            primary: true
            onClicked: EditorStore.on_new_requested()
        }
        ActionCard {
            objectName: "openFileCard"
            Layout.leftMargin: AppStore.theme.space_10
            Layout.preferredWidth: 320
            Layout.minimumWidth: 320
            Layout.maximumWidth: 320
            Layout.fillHeight: true
            Layout.alignment: Qt.AlignLeft | Qt.AlignTop
            title: "Open file\u2026"
            description: "Import a .velmora into your projects."
            onClicked: EditorStore.on_open_requested()
        }
        Item {
            // Width past the two cards stays empty on the right.
            Layout.fillWidth: true
            Layout.maximumWidth: Math.max(0, root.width - 60 - 1030)
        }
    }

    ColumnLayout {
        objectName: "projectsSection"
        Layout.leftMargin: AppStore.theme.space_30
        Layout.rightMargin: AppStore.theme.space_30
        Layout.bottomMargin: AppStore.theme.space_24
        Layout.fillWidth: true
        Layout.fillHeight: true
        spacing: AppStore.theme.space_8

        RowLayout {
            objectName: "projectsHeader"
            Layout.fillWidth: true
            Layout.fillHeight: false
            spacing: AppStore.theme.space_8
            VelmoraText {
                objectName: "sectionTitle"
                text: "Your projects"
                style: AppStore.theme.typography.heading
                verticalAlignment: Text.AlignVCenter
                Layout.fillHeight: true
            }
            Loader {
                objectName: "countBadgeHost"
                active: root.has_projects
                visible: active
                Layout.fillHeight: true
                Layout.preferredWidth: item ? item.implicitWidth : 0
                Layout.minimumWidth: item ? item.implicitWidth : 0
                Layout.maximumWidth: item ? item.implicitWidth : 0
                sourceComponent: ProjectCountBadge { objectName: "countBadge" }
            }
            Item { Layout.fillWidth: true }
        }
        Loader {
            objectName: "emptyStateHost"
            active: !root.has_projects
            visible: active
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: ProjectsEmptyState { objectName: "emptyState" }
        }
        Loader {
            objectName: "projectListHost"
            active: root.has_projects
            visible: active
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: 0
            Layout.minimumHeight: 0
            sourceComponent: ProjectList {}
        }
    }
}
