#pragma once
// One waveform tile: the audio level of a media over a stretch of time as
// 3-pixel bars (1-pixel gaps) mirrored about the middle row, white at alpha
// 216 on transparent. A pure function of its inputs.

#include <cstdint>
#include <span>
#include <vector>

namespace velmora::media {

inline constexpr std::uint32_t kWaveTileWidth = 256;
inline constexpr std::uint32_t kWaveTileHeight = 112;

// RGBA8 bytes (width x height x 4, straight alpha). `values` holds one peak per
// 1 / per_second seconds from the start of the audio; `start` and `duration`
// are in seconds.
std::vector<std::uint8_t> render_wave_tile(std::span<const float> values, std::uint32_t width, std::uint32_t height,
                                           double per_second, double start, double duration);

}  // namespace velmora::media
