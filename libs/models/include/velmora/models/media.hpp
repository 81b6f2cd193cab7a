#pragma once
// The records of the project's media table and the same-file test used to
// import each file once.

#include <cstdint>
#include <string>
#include <string_view>

#include "velmora/core/time.hpp"
#include "velmora/models/ids.hpp"
#include "velmora/models/kinds.hpp"

namespace velmora::models {

// One imported file with the facts probed from it. Clips refer to it by id and
// hold no path of their own, so relinking rewrites this record only.
struct MediaSource {
  MediaId id;
  std::string path;  // as supplied on import or relink
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  core::Rational frame_rate;  // a media clip's source range counts frames at this rate
  core::RationalTime duration;
  bool has_audio = false;
  bool is_image = false;

  friend bool operator==(const MediaSource&, const MediaSource&) = default;
};

// Whether two paths name one file. Paths equal component by component
// (repeated and trailing separators and inner "." ignored, ".." kept as
// written, case significant) match without touching the disk; otherwise both
// are resolved to canonical absolute paths (links followed, relative paths
// against the working directory) and compared. A path that cannot be
// resolved, e.g. of a missing file, matches nothing but itself.
bool paths_refer_to_same_file(std::string_view a, std::string_view b);

}  // namespace velmora::models
