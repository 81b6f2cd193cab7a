#pragma once
// The track kinds for QML (TrackKind.Video ...); records carry them as ints
// in this order, the project model's.

#include <QtCore/QObject>

namespace velmora::ui::track_kind {
Q_NAMESPACE

enum TrackKind { Video = 0, Audio = 1, Text = 2, Sticker = 3, Effect = 4, Filter = 5, Adjustment = 6 };
Q_ENUM_NS(TrackKind)

}  // namespace velmora::ui::track_kind
