#include "json/timeline_json.hpp"

#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "json/clip_json.hpp"
#include "json/param_json.hpp"
#include "json/transition_json.hpp"
#include "json_forms.hpp"

namespace velmora::models {

namespace json = core::json;

namespace {

template <typename E, std::size_t N>
json::Result<E> read_named(const json::Value& v, const std::array<std::string_view, N>& names) {
  auto index = json::read_enum(v, names);
  if (!index) return std::unexpected(std::move(index.error()));
  return static_cast<E>(*index);
}

void bool_member(json::Writer& w, std::string_view key, bool value) {
  w.key(key);
  w.bool_value(value);
}

}  // namespace

// ---- enumerations ----

void write_track_kind(json::Writer& w, TrackKind kind) {
  w.string_value(kTrackKindNames.at(static_cast<std::size_t>(kind)));
}

void write_marker_color(json::Writer& w, MarkerColor color) {
  w.string_value(kMarkerColorNames.at(static_cast<std::size_t>(color)));
}

void write_canvas_aspect(json::Writer& w, CanvasAspect aspect) {
  w.string_value(kCanvasAspectNames.at(static_cast<std::size_t>(aspect)));
}

json::Result<TrackKind> read_track_kind(const json::Value& v) { return read_named<TrackKind>(v, kTrackKindNames); }

json::Result<MarkerColor> read_marker_color(const json::Value& v) {
  return read_named<MarkerColor>(v, kMarkerColorNames);
}

json::Result<CanvasAspect> read_canvas_aspect(const json::Value& v) {
  return read_named<CanvasAspect>(v, kCanvasAspectNames);
}

// ---- canvas ----

void write_canvas(json::Writer& w, const CanvasSettings& canvas) {
  w.begin_object();
  if (canvas.aspect != CanvasAspect::Auto) {
    w.key("aspect");
    write_canvas_aspect(w, canvas.aspect);
  }
  if (canvas.background != std::array<std::uint8_t, 3>{0, 0, 0}) {
    w.key("background");
    w.begin_array();
    for (const std::uint8_t channel : canvas.background) w.uint_value(channel);
    w.end_array();
  }
  w.end_object();
}

json::Result<CanvasSettings> read_canvas(const json::Value& v) {
  static constexpr json::Field kFields[] = {{"aspect", false}, {"background", false}};
  CanvasSettings c;
  auto r = json::read_record(v, "CanvasSettings", kFields, [&](std::size_t field, const json::Value& m) {
    if (field == 0) return json::store(c.aspect, read_canvas_aspect(m));
    return json::store(c.background, read_array<3>(m, json::read_u8));
  });
  if (!r) return std::unexpected(std::move(r.error()));
  return c;
}

// ---- markers ----

void write_marker(json::Writer& w, const Marker& marker) {
  w.begin_object();
  w.key("id");
  write_id(w, marker.id);
  w.key("tick");
  write_rational_time(w, marker.tick);
  w.key("name");
  w.string_value(marker.name);
  w.key("color");
  write_marker_color(w, marker.color);
  w.end_object();
}

json::Result<Marker> read_marker(const json::Value& v) {
  static constexpr json::Field kFields[] = {{"id", true}, {"tick", true}, {"name", true}, {"color", true}};
  Marker m;
  auto r = json::read_record(v, "Marker", kFields, [&](std::size_t field, const json::Value& f) -> json::Result<void> {
    switch (field) {
      case 0: return json::store(m.id, read_id<MarkerId>(f));
      case 1: return json::store(m.tick, read_rational_time(f));
      case 2: return json::store(m.name, json::read_string(f));
      default: return json::store(m.color, read_marker_color(f));
    }
  });
  if (!r) return std::unexpected(std::move(r.error()));
  return m;
}

// ---- tracks ----

void write_track(json::Writer& w, const Track& track) {
  w.begin_object();
  w.key("id");
  write_id(w, track.id);
  w.key("kind");
  write_track_kind(w, track.kind);
  w.key("name");
  w.string_value(track.name);
  bool_member(w, "enabled", track.enabled);
  bool_member(w, "muted", track.muted);
  bool_member(w, "locked", track.locked);
  bool_member(w, "pinned", track.pinned);
  bool_member(w, "main", track.main);
  bool_member(w, "duck_source", track.duck_source);
  w.key("clips");
  sorted_map::serialize(w, track.clips, [](json::Writer& out, const Clip& clip) { write_clip(out, clip); });
  if (!track.transitions.empty()) {
    w.key("transitions");
    w.begin_array();
    for (const Transition& t : track.transitions) write_transition(w, t);
    w.end_array();
  }
  w.end_object();
}

namespace {

// A map given a key twice would silently lose the earlier entry.
template <class Map>
json::Result<Map> unique_keys(json::Result<Map> map, const json::Value& pairs, std::string_view what) {
  if (map && map->size() != pairs.as_array().size()) {
    return std::unexpected(json::Error(fmt::format("repeated {} id", what)));
  }
  return map;
}

}  // namespace

json::Result<Track> read_track(const json::Value& v) {
  static constexpr json::Field kFields[] = {{"id", true},      {"kind", true},        {"name", true},
                                            {"enabled", true}, {"muted", true},       {"locked", false},
                                            {"pinned", false}, {"main", false},       {"duck_source", false},
                                            {"clips", true},   {"transitions", false}};
  Track t;
  auto r = json::read_record(v, "Track", kFields, [&](std::size_t field, const json::Value& f) -> json::Result<void> {
    switch (field) {
      case 0: return json::store(t.id, read_id<TrackId>(f));
      case 1: return json::store(t.kind, read_track_kind(f));
      case 2: return json::store(t.name, json::read_string(f));
      case 3: return json::store(t.enabled, json::read_bool(f));
      case 4: return json::store(t.muted, json::read_bool(f));
      case 5: return json::store(t.locked, json::read_bool(f));
      case 6: return json::store(t.pinned, json::read_bool(f));
      case 7: return json::store(t.main, json::read_bool(f));
      case 8: return json::store(t.duck_source, json::read_bool(f));
      case 9:
        return json::store(
            t.clips, unique_keys(sorted_map::deserialize<std::unordered_map<ClipId, Clip>>(f, read_clip), f, "clip"));
      default: return json::store(t.transitions, json::read_seq(f, read_transition));
    }
  });
  if (!r) return std::unexpected(std::move(r.error()));
  return t;
}

// ---- timeline ----

void write_timeline(json::Writer& w, const Timeline& timeline) {
  w.begin_object();
  w.key("frame_rate");
  write_rational(w, timeline.frame_rate);
  w.key("tracks");
  sorted_map::serialize(w, timeline.tracks, [](json::Writer& out, const Track& track) { write_track(out, track); });
  w.key("order");
  w.begin_array();
  for (const TrackId id : timeline.order) write_id(w, id);
  w.end_array();
  w.key("clip_index");
  sorted_map::serialize(w, timeline.clip_index, [](json::Writer& out, TrackId track) { write_id(out, track); });
  if (!timeline.markers.empty()) {
    w.key("markers");
    w.begin_array();
    for (const Marker& m : timeline.markers) write_marker(w, m);
    w.end_array();
  }
  if (!timeline.canvas.is_default()) {
    w.key("canvas");
    write_canvas(w, timeline.canvas);
  }
  w.end_object();
}

json::Result<Timeline> read_timeline(const json::Value& v) {
  static constexpr json::Field kFields[] = {{"frame_rate", true}, {"tracks", true},   {"order", true},
                                            {"clip_index", true}, {"markers", false}, {"canvas", false}};
  Timeline t;
  auto r =
      json::read_record(v, "Timeline", kFields, [&](std::size_t field, const json::Value& f) -> json::Result<void> {
        switch (field) {
          case 0: return json::store(t.frame_rate, read_rational(f));
          case 1:
            return json::store(
                t.tracks,
                unique_keys(sorted_map::deserialize<std::unordered_map<TrackId, Track>>(f, read_track), f, "track"));
          case 2: return json::store(t.order, json::read_seq(f, read_id<TrackId>));
          case 3:
            return json::store(t.clip_index,
                               sorted_map::deserialize<std::unordered_map<ClipId, TrackId>>(f, read_id<TrackId>));
          case 4: return json::store(t.markers, json::read_seq(f, read_marker));
          default: return json::store(t.canvas, read_canvas(f));
        }
      });
  if (!r) return std::unexpected(std::move(r.error()));
  return t;
}

// ---- media ----

json::Result<void> write_media_source(json::Writer& w, const MediaSource& media) {
  if (!json::is_valid_utf8(media.path)) {
    w.null_value();
    return std::unexpected(json::Error(std::string(kInvalidPathText)));
  }
  w.begin_object();
  w.key("id");
  write_id(w, media.id);
  w.key("path");
  w.string_value(media.path);
  w.key("width");
  w.uint_value(media.width);
  w.key("height");
  w.uint_value(media.height);
  w.key("frame_rate");
  write_rational(w, media.frame_rate);
  w.key("duration");
  write_rational_time(w, media.duration);
  bool_member(w, "has_audio", media.has_audio);
  if (media.is_image) bool_member(w, "is_image", true);
  w.end_object();
  return {};
}

json::Result<MediaSource> read_media_source(const json::Value& v) {
  static constexpr json::Field kFields[] = {{"id", true},        {"path", true},       {"width", true},
                                            {"height", true},    {"frame_rate", true}, {"duration", true},
                                            {"has_audio", true}, {"is_image", false}};
  MediaSource m;
  auto r =
      json::read_record(v, "MediaSource", kFields, [&](std::size_t field, const json::Value& f) -> json::Result<void> {
        switch (field) {
          case 0: return json::store(m.id, read_id<MediaId>(f));
          case 1: return json::store(m.path, json::read_string(f));
          case 2: return json::store(m.width, json::read_u32(f));
          case 3: return json::store(m.height, json::read_u32(f));
          case 4: return json::store(m.frame_rate, read_rational(f));
          case 5: return json::store(m.duration, read_rational_time(f));
          case 6: return json::store(m.has_audio, json::read_bool(f));
          default: return json::store(m.is_image, json::read_bool(f));
        }
      });
  if (!r) return std::unexpected(std::move(r.error()));
  return m;
}

}  // namespace velmora::models
