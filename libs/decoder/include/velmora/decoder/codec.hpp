#pragma once
// The one door to media codecs. Everything that reads video or audio files,
// draws waveforms or writes video files goes through the functions below and
// the stream interfaces; which codecs answer is decided per platform by a
// `CodecBackend`. Still images are probed through the image decoders on
// every platform.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "velmora/core/audio.hpp"
#include "velmora/core/codec_error.hpp"
#include "velmora/core/media_info.hpp"
#include "velmora/core/time.hpp"
#include "velmora/decoder/frame.hpp"

namespace velmora::decoder {

using core::MediaInfo;

struct AudioOutputConfig {
  std::uint32_t sample_rate = 48000;
  std::uint16_t channels = 2;
  friend bool operator==(const AudioOutputConfig&, const AudioOutputConfig&) = default;
};

struct VideoOutputConfig {
  std::uint32_t width = 0;  // even, at least 2
  std::uint32_t height = 0;
  core::Rational frame_rate;
  friend bool operator==(const VideoOutputConfig&, const VideoOutputConfig&) = default;
};

struct EncoderConfig {
  std::optional<AudioOutputConfig> audio;  // present when the output gets an audio track
  // Tuning an encoder may honour; the editor leaves both unset.
  std::optional<std::uint32_t> bitrate_kbps;
  std::optional<std::uint32_t> keyframe_interval;
  VideoOutputConfig video;
  friend bool operator==(const EncoderConfig&, const EncoderConfig&) = default;
};

struct AudioPeaks {
  std::vector<float> peaks;  // one magnitude per bucket, in time order
  friend bool operator==(const AudioPeaks&, const AudioPeaks&) = default;
};

struct VideoStreamInfo {
  core::Rational frame_rate;
  std::int64_t duration = 0;  // ticks of frame_rate
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const VideoStreamInfo&, const VideoStreamInfo&) = default;
};

// nullopt: the stream has no picture for that time.
using FrameResult = std::expected<std::optional<VideoFrame>, core::DecodeError>;

// An owned decoder of one file's video stream, used by the thread that opened it.
class VideoDecoder {
 public:
  virtual ~VideoDecoder() = default;
  [[nodiscard]] virtual VideoStreamInfo info() const = 0;
  virtual std::expected<void, core::DecodeError> seek(core::RationalTime time) = 0;
  // The next picture in decode order after the last one delivered.
  virtual FrameResult next_frame() = 0;
  // The picture shown at `time`, reading forward from the current position
  // (cheap while playback moves forward).
  virtual FrameResult decode_frame(core::RationalTime time) = 0;
  // The picture shown at `time`, seeking first wherever the position is.
  virtual FrameResult decode_frame_exact(core::RationalTime time) = 0;
};

// An owned video file writer. Call order: for each frame encode_video_frame,
// then encode_audio with that frame's contiguous audio block (possibly
// empty); finish once at the end. Dropping it without finish abandons the file.
class VideoEncoder {
 public:
  virtual ~VideoEncoder() = default;
  virtual std::expected<void, core::EncodeError> encode_video_frame(const VideoFrame& frame) = 0;
  // Interleaved f32 samples; `first_sample` is the time of the first one.
  // An encoder without audio support answers with EncodeError::unsupported.
  virtual std::expected<void, core::EncodeError> encode_audio(std::span<const float> samples,
                                                              core::RationalTime first_sample) = 0;
  virtual std::expected<void, core::EncodeError> finish() = 0;
};

// The codecs of one platform. Arguments reaching a backend are already
// checked (bucket counts, resolutions) and never name a still image for probe.
class CodecBackend {
 public:
  virtual ~CodecBackend() = default;
  virtual std::expected<MediaInfo, core::DecodeError> probe(const std::filesystem::path& path) const = 0;
  virtual std::expected<std::unique_ptr<core::AudioReader>, core::DecodeError> open_audio_reader(
      const std::filesystem::path& path, std::uint32_t sample_rate, std::uint16_t channels) const = 0;
  virtual std::expected<std::unique_ptr<VideoDecoder>, core::DecodeError> open_video_decoder(
      const std::filesystem::path& path) const = 0;
  virtual std::expected<AudioPeaks, core::DecodeError> audio_peaks(const std::filesystem::path& path,
                                                                   std::size_t buckets) const = 0;
  virtual std::expected<AudioPeaks, core::DecodeError> audio_peaks_per_second(const std::filesystem::path& path,
                                                                              std::uint64_t limit,
                                                                              double buckets_per_second) const = 0;
  virtual std::expected<std::unique_ptr<VideoEncoder>, core::EncodeError> open_encoder(
      const std::filesystem::path& output, const EncoderConfig& config) const = 0;
};

// This platform's codecs.
const CodecBackend& platform_codec_backend();

// What a media file holds. Still images recognised by their first bytes are
// answered by the image decoders (their errors unchanged).
std::expected<MediaInfo, core::DecodeError> probe(const std::filesystem::path& path);
// Interleaved f32 at `sample_rate` with `channels` channels.
std::expected<std::unique_ptr<core::AudioReader>, core::DecodeError> open_audio_reader(
    const std::filesystem::path& path, std::uint32_t sample_rate, std::uint16_t channels);
std::expected<std::unique_ptr<VideoDecoder>, core::DecodeError> open_video_decoder(const std::filesystem::path& path);
std::expected<AudioPeaks, core::DecodeError> audio_peaks(const std::filesystem::path& path, std::size_t buckets);
std::expected<AudioPeaks, core::DecodeError> audio_peaks_per_second(const std::filesystem::path& path,
                                                                    std::uint64_t limit, double buckets_per_second);
// Writes only to `output`.
std::expected<std::unique_ptr<VideoEncoder>, core::EncodeError> open_encoder(const std::filesystem::path& output,
                                                                             const EncoderConfig& config);

}  // namespace velmora::decoder
