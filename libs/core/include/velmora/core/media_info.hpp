#pragma once
// What probing a media file tells.

#include <cstdint>

#include "velmora/core/time.hpp"

namespace velmora::core {

struct MediaInfo {
  Rational frame_rate;        // the file's time base; 1000/1 for a still image
  std::int64_t duration = 0;  // ticks of frame_rate; 0 for a still image
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool has_audio = false;
  bool is_image = false;
  friend bool operator==(const MediaInfo&, const MediaInfo&) = default;
};

}  // namespace velmora::core
