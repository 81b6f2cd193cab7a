#pragma once
// The JSON form of the timeline and everything at its level:
//
//   Timeline  {"frame_rate", "tracks": [[TrackId, Track], ...], "order": [TrackId, ...],
//              "clip_index": [[ClipId, TrackId], ...], "markers": [...], "canvas": {...}}
//             "markers" only when there are any, "canvas" only when not auto on black
//   Track     {"id", "kind", "name", "enabled", "muted", "locked", "pinned", "main",
//              "duck_source", "clips": [[ClipId, Clip], ...], "transitions": [...]}
//             "transitions" only when there are any
//   Marker    {"id", "tick", "name", "color"}
//   Canvas    {"aspect", "background": [r, g, b]}, each only when not the default
//   Media     {"id", "path", "width", "height", "frame_rate", "duration", "has_audio",
//              "is_image"}, "is_image" only when true
//
// Enumerations are written as their names. Readers take the object or the
// array of the values in member order, check the JSON shape only and compare
// no record with another: an "order" entry without a track, a pair key that
// differs from the record's own "id" and overlapping clips all read. Every
// identifier read raises its counter.

#include <array>
#include <string_view>

#include "velmora/core/json.hpp"
#include "velmora/models/canvas.hpp"
#include "velmora/models/kinds.hpp"
#include "velmora/models/marker.hpp"
#include "velmora/models/media.hpp"
#include "velmora/models/timeline.hpp"
#include "velmora/models/track.hpp"

namespace velmora::models {

inline constexpr std::array<std::string_view, 7> kTrackKindNames{"Video",  "Audio",  "Text",      "Sticker",
                                                                 "Effect", "Filter", "Adjustment"};
inline constexpr std::array<std::string_view, 8> kMarkerColorNames{"teal", "blue",   "purple", "pink",
                                                                   "red",  "orange", "yellow", "green"};
inline constexpr std::array<std::string_view, 6> kCanvasAspectNames{"auto", "16:9", "9:16", "1:1", "4:5", "21:9"};

// The message of a media record whose path cannot be stored as JSON text.
inline constexpr std::string_view kInvalidPathText = "path contains invalid UTF-8 characters";

void write_track_kind(core::json::Writer& w, TrackKind kind);
void write_marker_color(core::json::Writer& w, MarkerColor color);
void write_canvas_aspect(core::json::Writer& w, CanvasAspect aspect);

// The name string, or {"Name": null}; "unknown variant `video`, expected one
// of `Video`, ..." and "invalid type: {}, expected string or map".
core::json::Result<TrackKind> read_track_kind(const core::json::Value& v);
core::json::Result<MarkerColor> read_marker_color(const core::json::Value& v);
core::json::Result<CanvasAspect> read_canvas_aspect(const core::json::Value& v);

void write_canvas(core::json::Writer& w, const CanvasSettings& canvas);
void write_marker(core::json::Writer& w, const Marker& marker);
void write_track(core::json::Writer& w, const Track& track);
void write_timeline(core::json::Writer& w, const Timeline& timeline);

// A path that is not valid UTF-8 fails with kInvalidPathText; null stands in
// its place so the writer's output stays well formed.
core::json::Result<void> write_media_source(core::json::Writer& w, const MediaSource& media);

// "struct CanvasSettings", "struct Marker", "struct Track", "struct Timeline",
// "struct MediaSource" in the messages.
core::json::Result<CanvasSettings> read_canvas(const core::json::Value& v);
core::json::Result<Marker> read_marker(const core::json::Value& v);
core::json::Result<Track> read_track(const core::json::Value& v);
core::json::Result<Timeline> read_timeline(const core::json::Value& v);
core::json::Result<MediaSource> read_media_source(const core::json::Value& v);

}  // namespace velmora::models
