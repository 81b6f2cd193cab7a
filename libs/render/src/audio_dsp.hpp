#pragma once
// Speech noise suppression for a decoded audio stream.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <vector>

#include "velmora/core/audio.hpp"

struct SpeexPreprocessState_;

namespace velmora::render {

// An AudioReader that denoises another one channel by channel. The suppressor
// works on 10 ms frames (480 samples of one channel at 48 kHz) in the 16-bit
// range and answers one frame late; the reader drops the first frame after
// every start or seek so that delivered sample n lines up with inner sample n.
// A stream that ends inside a frame loses that partial frame.
class DenoiseReader final : public core::AudioReader {
 public:
  static constexpr std::size_t kFrameLength = 480;
  static constexpr int kSampleRate = 48000;

  // `channels` is the interleaved channel count of `inner` (at least 1).
  DenoiseReader(std::unique_ptr<core::AudioReader> inner, std::size_t channels);
  ~DenoiseReader() override;
  DenoiseReader(DenoiseReader&&) noexcept;
  DenoiseReader& operator=(DenoiseReader&&) noexcept;
  DenoiseReader(const DenoiseReader&) = delete;
  DenoiseReader& operator=(const DenoiseReader&) = delete;

  // Fills `out` with whole interleaved frames; 0 at the end of the stream.
  std::expected<std::size_t, core::DecodeError> read(std::span<float> out) override;
  // Forgets all buffered audio and suppressor history, then seeks the inner reader.
  std::expected<void, core::DecodeError> seek_to_frame(std::uint64_t frame) override;
  // The inner reader's position.
  [[nodiscard]] std::uint64_t position() const override;

  // Replaces every channel's suppressor state by a fresh one.
  void reset_denoise();

  [[nodiscard]] std::size_t channels() const { return channels_; }

 private:
  struct StateDeleter {
    void operator()(SpeexPreprocessState_* state) const noexcept;
  };
  using State = std::unique_ptr<SpeexPreprocessState_, StateDeleter>;

  // Runs every complete 480-sample frame of the queues through the suppressor.
  void process_complete_frames();

  std::vector<State> states_;
  std::vector<float> pending_;
  std::vector<std::vector<float>> queues_;
  std::vector<std::array<float, kFrameLength>> frames_out_;
  std::vector<std::array<float, kFrameLength>> frames_in_;
  std::vector<float> scratch_;
  std::array<std::int16_t, kFrameLength> pcm_{};
  std::unique_ptr<core::AudioReader> inner_;
  std::size_t channels_;
  bool discard_first_ = true;
};

}  // namespace velmora::render
