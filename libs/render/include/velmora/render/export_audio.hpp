#pragma once
// The project's sound, mixed on request into 48 kHz interleaved stereo f32.
// Positions are sample frames (one left and one right sample) counted from
// the timeline's start. Export asks for the block of each video frame, live
// playback for the blocks it plays.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "velmora/core/audio.hpp"
#include "velmora/core/codec_error.hpp"
#include "velmora/core/time.hpp"
#include "velmora/models/param.hpp"

namespace velmora::models {
class Project;
}  // namespace velmora::models

namespace velmora::render {

inline constexpr std::int32_t kMixSampleRate = 48000;
inline constexpr std::uint16_t kMixChannels = 2;

// `ticks` at `rate` (frames per second) as 48 kHz sample frames: truncated
// toward zero and saturated to the i64 range; 0 for a rate with a part <= 0.
std::int64_t ticks_to_sample_frames(std::int64_t ticks, core::Rational rate);

// The audio that belongs to one video frame: sample frames [start, start + frames).
struct AudioBlock {
  std::int64_t start = 0;
  std::int64_t frames = 0;
  friend bool operator==(const AudioBlock&, const AudioBlock&) = default;
};

// The block of video frame `index` at `frame_rate`: from floor(index x 48000 /
// fps) to floor((index + 1) x 48000 / fps), exact and saturated to the i64
// range. Consecutive blocks abut, so N frames cover exactly
// ticks_to_sample_frames(N, frame_rate) samples: 1600 frames each at 30/1,
// 1601, 1602, 1601, 1602, 1602, ... at 30000/1001. Empty for a rate with a
// part <= 0.
AudioBlock audio_block_for_frame(std::uint64_t index, core::Rational frame_rate);

// How source time relates to time inside a clip (both in sample frames).
struct SpanWarp {
  struct Identity {
    friend bool operator==(const Identity&, const Identity&) = default;
  };
  // Constant speed: source = offset x num / den.
  struct Rate {
    std::int32_t num = 1;
    std::int32_t den = 1;
    friend bool operator==(const Rate&, const Rate&) = default;
  };
  // A speed ramp spreading the whole source range over the clip in
  // proportion to the curve's integral.
  struct Curve {
    models::Param<float> curve;  // ticks per-mille of the clip
    std::int64_t source_length = 0;
    double average = 1.0;
    friend bool operator==(const Curve&, const Curve&) = default;
  };
  std::variant<Identity, Rate, Curve> value;
  friend bool operator==(const SpanWarp&, const SpanWarp&) = default;
};

class ExportAudioMixer {
 public:
  // One audible clip, everything in sample frames.
  struct Span {
    std::filesystem::path path;  // the media's own file, never a proxy
    models::Param<float> volume;  // keyframe ticks: frames from the clip start
    models::Param<float> pan;     // -1 left, 0 centre, +1 right; same ticks
    SpanWarp warp;
    std::int64_t timeline_start = 0;
    std::int64_t timeline_end = 0;  // just after the clip
    std::int64_t source_start = 0;  // source frame played at timeline_start
    std::int64_t fade_in = 0;
    std::int64_t fade_out = 0;
    std::unique_ptr<core::AudioReader> reader;  // opened on first use and kept
    bool denoise = false;
    // The source frame where the stream was found to end. Blocks needing
    // only source from there on are silent without touching the reader.
    std::optional<std::int64_t> source_end;
    // Where the reader delivers next after the mixer's last read, with the
    // frames just before it: a block continuing there reads on without a
    // seek, so the denoiser keeps its history and a decoder that lands late
    // after seeks leaves no gaps between blocks.
    std::optional<std::int64_t> next_frame;
    std::array<float, 4> tail{};
    std::size_t tail_frames = 0;

    [[nodiscard]] bool exhausted() const { return source_end.has_value(); }
  };

  // A retimed block needing more source than this many frames stays silent
  // for its span: at such decimation linear interpolation gives only noise,
  // and the window would cost gigabytes.
  static constexpr std::int64_t kMaxWarpWindow = std::int64_t{1} << 22;

  // Absent when the project has no audible clip. Spans follow the display
  // order of the tracks (muted ones skipped), then start tick and clip id.
  static std::optional<ExportAudioMixer> for_project(const models::Project& project);

  // Overwrites `out` with the mix of frames start .. start + out.size() / 2,
  // interleaved left, right, hard-clipped to [-1, 1]; an odd last sample
  // stays 0. The first failing span ends the call with its error (what was
  // added so far stays, unclipped); the mixer remains usable.
  std::expected<void, core::DecodeError> mix_into(std::int64_t start, std::span<float> out);

  [[nodiscard]] const std::vector<Span>& spans() const { return spans_; }

  // Takes over the open readers of `previous` (with where they stand) for
  // spans that read the same file the same way, so a rebuilt plan does not
  // reopen and seek the sources an edit left alone. Each reader moves once.
  void adopt_readers(ExportAudioMixer& previous);

 private:
  explicit ExportAudioMixer(std::vector<Span> spans) : spans_(std::move(spans)) {}

  std::expected<void, core::DecodeError> mix_identity(Span& span, std::int64_t start, std::int64_t t, std::int64_t o,
                                                      std::span<float> out);
  std::expected<void, core::DecodeError> mix_warped(Span& span, std::int64_t start, std::int64_t t, std::int64_t o,
                                                    std::span<float> out);

  std::vector<Span> spans_;
  std::vector<float> scratch_;       // source samples, or resampled ones of retimed spans
  std::vector<float> warp_scratch_;  // source samples read for retimed spans
  std::vector<double> positions_;    // source positions of a retimed block
};

// The span's file as 48 kHz stereo f32, through the denoiser when the clip
// asks for it. Failure: "decode failed: open audio source <path>: <cause>".
std::expected<std::unique_ptr<core::AudioReader>, core::DecodeError> open_span_reader(
    const ExportAudioMixer::Span& span);

// Adds `count` frames of `src` (interleaved stereo), the first at timeline
// frame `s`, into `out` from sample `offset` on, with the span's volume, pan
// and fades; nothing is written past the end of `out`.
void accumulate_span_samples(const ExportAudioMixer::Span& span, std::int64_t s, std::size_t count, std::size_t offset,
                             std::span<float> out, std::span<const float> src);

}  // namespace velmora::render
