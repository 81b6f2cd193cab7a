import QtQml

// Watches one value and runs `reacted` once for each change it sees, after
// the change, never inside the assignment that made it. The value present at
// creation is recorded without reacting.
QtObject {
    id: root
    property var value
    property var last_seen
    property bool armed: false
    // False: the watch starts when `arm()` is called rather than at creation.
    property bool arm_at_start: true
    signal reacted()

    function arm() {
        last_seen = value
        armed = true
    }

    function check() {
        if (root.value === root.last_seen)
            return
        root.last_seen = root.value
        root.reacted()
    }

    onValueChanged: {
        if (armed)
            Qt.callLater(check)
    }
    Component.onCompleted: {
        if (arm_at_start)
            arm()
    }
}
