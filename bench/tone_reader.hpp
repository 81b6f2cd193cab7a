#pragma once
// A stereo tone with its own pitch per file, endless: one second of it
// repeated from a table, so that reading costs next to nothing and a mixer
// benchmark measures the mixer.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <numbers>
#include <span>
#include <vector>

#include "velmora/core/audio.hpp"
#include "velmora/core/codec_error.hpp"

namespace velmora::bench {

class ToneReader final : public core::AudioReader {
 public:
  explicit ToneReader(double hz, double amplitude = 0.2) : table_(48000 * 2) {
    for (std::size_t k = 0; k < 48000; ++k) {
      const auto v =
          static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(k) / 48000.0));
      table_[2 * k] = v;
      table_[2 * k + 1] = -v;
    }
  }
  std::expected<std::size_t, core::DecodeError> read(std::span<float> buffer) override {
    const std::size_t frames = buffer.size() / 2;
    for (std::size_t k = 0; k < frames;) {
      const std::size_t at = (position_ + k) % 48000;
      const std::size_t run = std::min(frames - k, 48000 - at);
      std::copy_n(table_.begin() + static_cast<std::ptrdiff_t>(at * 2), run * 2,
                  buffer.begin() + static_cast<std::ptrdiff_t>(k * 2));
      k += run;
    }
    position_ += frames;
    return frames;
  }
  std::expected<void, core::DecodeError> seek_to_frame(std::uint64_t frame) override {
    position_ = frame;
    return {};
  }
  [[nodiscard]] std::uint64_t position() const override { return position_; }

 private:
  std::vector<float> table_;
  std::uint64_t position_ = 0;
};

}  // namespace velmora::bench
