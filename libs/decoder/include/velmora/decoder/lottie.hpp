#pragma once
// Lottie JSON animations rendered on the CPU at a capped size and rate.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string_view>

#include "velmora/core/codec_error.hpp"
#include "velmora/core/image.hpp"

namespace velmora::decoder {

inline constexpr std::uint32_t kLottieMaxSide = 512;
inline constexpr double kLottieMaxFps = 20.0;

class LottieAnimation {
 public:
  static std::expected<LottieAnimation, core::DecodeError> load(const std::filesystem::path& path);
  static std::expected<LottieAnimation, core::DecodeError> parse(std::string_view json);

  LottieAnimation(LottieAnimation&&) noexcept;
  LottieAnimation& operator=(LottieAnimation&&) noexcept;
  LottieAnimation(const LottieAnimation&) = delete;
  LottieAnimation& operator=(const LottieAnimation&) = delete;
  ~LottieAnimation();

  // The frame shown at `seconds` of looped playback.
  [[nodiscard]] std::uint64_t frame_index_at(double seconds) const;
  // Renders a frame (indices past the end give the last one) as straight RGBA
  // of width() x height(). One thread at a time.
  std::expected<core::RgbaImage, core::DecodeError> render_frame(std::uint64_t index);

  [[nodiscard]] std::uint32_t width() const { return width_; }
  [[nodiscard]] std::uint32_t height() const { return height_; }
  [[nodiscard]] double fps() const { return fps_; }
  [[nodiscard]] double duration_s() const { return duration_s_; }
  [[nodiscard]] std::uint64_t frame_count() const { return frame_count_; }

  // The composition as the file describes it.
  [[nodiscard]] std::uint32_t composition_width() const { return composition_width_; }
  [[nodiscard]] std::uint32_t composition_height() const { return composition_height_; }
  [[nodiscard]] double frame_rate() const { return frame_rate_; }
  [[nodiscard]] double in_point() const { return in_point_; }
  [[nodiscard]] double out_point() const { return out_point_; }

  // The Lottie frame that render_frame(index) shows, before the player's
  // integer frame rounding.
  [[nodiscard]] double lottie_time(std::uint64_t index) const;

 private:
  struct Player;
  LottieAnimation() = default;
  static std::expected<LottieAnimation, core::DecodeError> from_text(std::string_view json,
                                                                     const std::string& resource_dir);

  std::unique_ptr<Player> player_;
  std::uint64_t frame_count_ = 1;
  double fps_ = 0;
  double duration_s_ = 0;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  std::uint32_t composition_width_ = 0;
  std::uint32_t composition_height_ = 0;
  double frame_rate_ = 0;
  double in_point_ = 0;
  double out_point_ = 0;
};

}  // namespace velmora::decoder
