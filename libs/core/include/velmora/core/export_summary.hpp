#pragma once
// What an export wrote.

#include <cstdint>

namespace velmora::core {

struct ExportSummary {
  std::uint64_t frames = 0;  // video frames written
  // Whether the file carries the project's sound in full. False when the
  // encoder refused audio (a warning is logged; the picture is still written
  // whole), and also when the project has nothing audible: no audio stream
  // was asked for then, and nothing was lost, so nothing is logged either.
  bool audio = false;

  friend bool operator==(const ExportSummary&, const ExportSummary&) = default;
};

}  // namespace velmora::core
