#pragma once
// The JSON form of a clip's content:
//
//   {"Media": {"media": id, "source": time range}}
//   {"Generated": generator}
//
// Reading "media" raises the MediaId counter past it, and the raise stays when
// the rest of the read fails. The media reference and the source range are
// taken as the file gives them; the document's edits check them.

#include "velmora/core/json.hpp"
#include "velmora/models/clip.hpp"

namespace velmora::models {

void write_clip_source(core::json::Writer& w, const ClipSource& content);

// Failures besides read_variant's name and object-shape messages (the names
// being `Media` and `Generated`): "invalid type: unit variant, expected struct
// variant ClipSource::Media" and "invalid type: unit variant, expected newtype
// variant ClipSource::Generated" for a bare name; "invalid type: {}, expected
// struct variant ClipSource::Media" for a media payload that is no object;
// "missing field `media`", then "missing field `source`"; and the generator's
// own messages.
core::json::Result<ClipSource> read_clip_source(const core::json::Value& v);

}  // namespace velmora::models
