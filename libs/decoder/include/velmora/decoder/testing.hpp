#pragma once
// Test doubles for the codec interface, for the tests of the renderer, export
// and media workers. Nothing in the product may include this header: it can
// replace the process's codecs.
//
//   ScriptedAudioReader   - an AudioReader playing back given samples, with
//                           scripted chunking, seek overshoot and failures
//   SyntheticVideoStream  - a VideoDecoder producing NV12 or I420 frames whose
//                           luma tells which frame was decoded
//   RecordingEncoder      - a VideoEncoder recording every call into an
//                           EncoderRecording that outlives it
//   TestCodecBackend      - a CodecBackend answering per path with the above
//   ScopedCodecBackend    - installs a backend for the length of a scope

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "velmora/decoder/codec.hpp"

namespace velmora::decoder {
namespace detail {
// Replaces the backend behind the codec functions; returns the previous one
// (empty: this platform's).
std::shared_ptr<const CodecBackend> install_codec_backend(std::shared_ptr<const CodecBackend> backend);
}  // namespace detail

namespace testing {

// ------------------------------------------------------------ audio

struct AudioReaderLog {
  std::size_t read_calls = 0;
  std::vector<std::uint64_t> seeks;  // requested frames, in order
  bool destroyed = false;
};

class ScriptedAudioReader final : public core::AudioReader {
 public:
  struct Script {
    std::vector<float> samples;  // interleaved
    std::uint16_t channels = 2;
    std::size_t max_frames_per_read = std::numeric_limits<std::size_t>::max();
    std::uint64_t seek_overshoot = 0;           // a seek lands this many frames late
    std::optional<std::size_t> fail_read_call;  // this read call (from 0) fails
    bool fail_seek = false;
  };

  explicit ScriptedAudioReader(Script script, std::shared_ptr<AudioReaderLog> log = std::make_shared<AudioReaderLog>())
      : script_(std::move(script)), log_(std::move(log)) {}
  ~ScriptedAudioReader() override { log_->destroyed = true; }
  ScriptedAudioReader(const ScriptedAudioReader&) = delete;
  ScriptedAudioReader& operator=(const ScriptedAudioReader&) = delete;

  // Samples from a function of (frame, channel).
  static Script generate(std::uint64_t frames, std::uint16_t channels,
                         const std::function<float(std::uint64_t, std::uint16_t)>& sample) {
    Script script;
    script.channels = channels;
    script.samples.reserve(static_cast<std::size_t>(frames) * channels);
    for (std::uint64_t f = 0; f < frames; ++f) {
      for (std::uint16_t c = 0; c < channels; ++c) script.samples.push_back(sample(f, c));
    }
    return script;
  }

  std::expected<std::size_t, core::DecodeError> read(std::span<float> buffer) override {
    const std::size_t call = log_->read_calls++;
    if (script_.fail_read_call && *script_.fail_read_call == call) {
      return std::unexpected(core::DecodeError::decode(fmt::format("scripted read failure at call {}", call)));
    }
    const std::size_t channels = std::max<std::size_t>(script_.channels, 1);
    const std::uint64_t total = script_.samples.size() / channels;
    const std::uint64_t left = position_ < total ? total - position_ : 0;
    const std::size_t frames = static_cast<std::size_t>(
        std::min<std::uint64_t>({left, buffer.size() / channels, script_.max_frames_per_read}));
    std::copy_n(script_.samples.begin() + static_cast<std::ptrdiff_t>(position_ * channels), frames * channels,
                buffer.begin());
    position_ += frames;
    return frames;
  }

  std::expected<void, core::DecodeError> seek_to_frame(std::uint64_t frame) override {
    log_->seeks.push_back(frame);
    if (script_.fail_seek)
      return std::unexpected(core::DecodeError::seek(fmt::format("scripted seek failure to {}", frame)));
    position_ = frame + script_.seek_overshoot;
    return {};
  }

  [[nodiscard]] std::uint64_t position() const override { return position_; }
  [[nodiscard]] const std::shared_ptr<AudioReaderLog>& log() const { return log_; }

 private:
  Script script_;
  std::shared_ptr<AudioReaderLog> log_;
  std::uint64_t position_ = 0;
};

// ------------------------------------------------------------ video

struct VideoRequest {
  enum class Kind : std::uint8_t { Seek, Next, Frame, Exact };
  Kind kind;
  core::RationalTime time;  // zero for Next
  friend bool operator==(const VideoRequest&, const VideoRequest&) = default;
};

struct VideoStreamLog {
  std::vector<VideoRequest> requests;
  bool destroyed = false;
};

class SyntheticVideoStream final : public VideoDecoder {
 public:
  struct Options {
    std::uint32_t width = 64;
    std::uint32_t height = 36;
    core::Rational frame_rate{30, 1};
    std::int64_t frame_count = 30;
    core::PixelFormat format = core::PixelFormat::Nv12;  // Nv12 or Yuv420p (I420)
    bool full_range = false;
    ColorMatrix matrix = ColorMatrix::Bt709;
    std::optional<std::int64_t> fail_at_frame;  // decoding this frame fails
  };

  // Every pixel of frame n has this luma, so a test can tell frames apart.
  static std::uint8_t luma_of(std::int64_t frame) {
    return static_cast<std::uint8_t>(16 + ((frame % 219) + 219) % 219);
  }
  static constexpr std::uint8_t kCb = 90;
  static constexpr std::uint8_t kCr = 200;

  explicit SyntheticVideoStream(Options options,
                                std::shared_ptr<VideoStreamLog> log = std::make_shared<VideoStreamLog>())
      : options_(options), log_(std::move(log)) {}
  ~SyntheticVideoStream() override { log_->destroyed = true; }
  SyntheticVideoStream(const SyntheticVideoStream&) = delete;
  SyntheticVideoStream& operator=(const SyntheticVideoStream&) = delete;

  [[nodiscard]] VideoStreamInfo info() const override {
    return VideoStreamInfo{options_.frame_rate, options_.frame_count, options_.width, options_.height};
  }

  std::expected<void, core::DecodeError> seek(core::RationalTime time) override {
    log_->requests.push_back({VideoRequest::Kind::Seek, time});
    auto index = index_at(time);
    if (!index) return std::unexpected(index.error());
    next_ = std::clamp<std::int64_t>(*index, 0, options_.frame_count);
    return {};
  }

  FrameResult next_frame() override {
    log_->requests.push_back({VideoRequest::Kind::Next, {}});
    if (next_ >= options_.frame_count) return std::optional<VideoFrame>{};
    return make(next_++);
  }

  FrameResult decode_frame(core::RationalTime time) override {
    log_->requests.push_back({VideoRequest::Kind::Frame, time});
    return frame_at(time);
  }

  FrameResult decode_frame_exact(core::RationalTime time) override {
    log_->requests.push_back({VideoRequest::Kind::Exact, time});
    return frame_at(time);
  }

  [[nodiscard]] const std::shared_ptr<VideoStreamLog>& log() const { return log_; }

 private:
  __extension__ typedef __int128 Wide;

  std::expected<std::int64_t, core::DecodeError> index_at(core::RationalTime time) const {
    if (!time.rate.is_valid_rate()) {
      return std::unexpected(core::DecodeError::seek(fmt::format("time {} has no usable rate", time.debug())));
    }
    // floor(value * den_t / num_t * num_f / den_f), exactly.
    const Wide num = static_cast<Wide>(time.value) * time.rate.den * options_.frame_rate.num;
    const Wide den = static_cast<Wide>(time.rate.num) * options_.frame_rate.den;
    Wide q = num / den;
    if ((num % den != 0) && (num < 0)) --q;
    return static_cast<std::int64_t>(std::clamp<Wide>(q, -1, options_.frame_count));
  }

  FrameResult frame_at(core::RationalTime time) {
    auto index = index_at(time);
    if (!index) return std::unexpected(index.error());
    if (*index < 0 || *index >= options_.frame_count) return std::optional<VideoFrame>{};
    next_ = *index + 1;
    return make(*index);
  }

  FrameResult make(std::int64_t index) const {
    if (options_.fail_at_frame && *options_.fail_at_frame == index) {
      return std::unexpected(core::DecodeError::decode(fmt::format("synthetic failure at frame {}", index)));
    }
    const core::RationalTime pts{index, options_.frame_rate};
    VideoFrame frame = options_.format == core::PixelFormat::Yuv420p
                           ? VideoFrame::i420(pts, options_.width, options_.height, luma_of(index), kCb, kCr)
                           : VideoFrame::nv12(pts, options_.width, options_.height, luma_of(index), kCb, kCr);
    frame.full_range = options_.full_range;
    frame.matrix = options_.matrix;
    return std::optional<VideoFrame>(std::move(frame));
  }

  Options options_;
  std::shared_ptr<VideoStreamLog> log_;
  std::int64_t next_ = 0;
};

// ------------------------------------------------------------ encoder

struct EncoderRecording {
  enum class Call : std::uint8_t { Video, Audio, Finish };
  struct AudioBlock {
    core::RationalTime first_sample;
    std::vector<float> samples;
  };

  std::filesystem::path output;
  EncoderConfig config;
  std::vector<VideoFrame> video;
  std::vector<AudioBlock> audio;
  std::vector<Call> calls;
  std::size_t finish_calls = 0;
  bool dropped = false;
  // Calls that break the documented order or configuration, in words.
  std::vector<std::string> misuse;
};

struct RecordingEncoderOptions {
  bool refuse_audio = false;                 // encode_audio answers "unsupported"
  std::optional<std::size_t> fail_video_at;  // this video frame (from 0) fails
  bool fail_finish = false;
};

class RecordingEncoder final : public VideoEncoder {
 public:
  using Options = RecordingEncoderOptions;

  explicit RecordingEncoder(std::shared_ptr<EncoderRecording> recording, Options options = {})
      : recording_(std::move(recording)), options_(options) {}
  ~RecordingEncoder() override { recording_->dropped = true; }
  RecordingEncoder(const RecordingEncoder&) = delete;
  RecordingEncoder& operator=(const RecordingEncoder&) = delete;

  std::expected<void, core::EncodeError> encode_video_frame(const VideoFrame& frame) override {
    EncoderRecording& r = *recording_;
    r.calls.push_back(EncoderRecording::Call::Video);
    if (r.finish_calls > 0) return misuse("encode_video_frame after finish");
    if (auto problem = frame.layout_problem()) r.misuse.push_back("video frame layout: " + *problem);
    if (frame.visible.width != r.config.video.width || frame.visible.height != r.config.video.height) {
      r.misuse.push_back(fmt::format("video frame {}x{} in a {}x{} output", frame.visible.width, frame.visible.height,
                                     r.config.video.width, r.config.video.height));
    }
    if (options_.fail_video_at && *options_.fail_video_at == r.video.size()) {
      r.video.push_back(frame);
      return std::unexpected(
          core::EncodeError::encode(fmt::format("scripted failure at video frame {}", r.video.size() - 1)));
    }
    r.video.push_back(frame);
    return {};
  }

  std::expected<void, core::EncodeError> encode_audio(std::span<const float> samples,
                                                      core::RationalTime first_sample) override {
    EncoderRecording& r = *recording_;
    r.calls.push_back(EncoderRecording::Call::Audio);
    if (r.finish_calls > 0) return misuse("encode_audio after finish");
    if (options_.refuse_audio) return std::unexpected(core::EncodeError::unsupported("test encoder writes no audio"));
    if (!r.config.audio) r.misuse.push_back("encode_audio on an output without audio");
    if (r.config.audio && r.config.audio->channels > 0 && samples.size() % r.config.audio->channels != 0) {
      r.misuse.push_back(
          fmt::format("{} samples do not fill whole {}-channel frames", samples.size(), r.config.audio->channels));
    }
    r.audio.push_back({first_sample, std::vector<float>(samples.begin(), samples.end())});
    return {};
  }

  std::expected<void, core::EncodeError> finish() override {
    EncoderRecording& r = *recording_;
    r.calls.push_back(EncoderRecording::Call::Finish);
    if (r.finish_calls++ > 0) return misuse("finish called twice");
    if (options_.fail_finish) return std::unexpected(core::EncodeError::encode("scripted failure at finish"));
    return {};
  }

 private:
  std::unexpected<core::EncodeError> misuse(std::string what) {
    recording_->misuse.push_back(what);
    return std::unexpected(core::EncodeError::encode(std::move(what)));
  }

  std::shared_ptr<EncoderRecording> recording_;
  Options options_;
};

// ------------------------------------------------------------ backend

// Answers per path with what the test registered; unregistered paths get this
// platform's answers. open_encoder hands out RecordingEncoders unless the
// test sets its own factory. Safe to call from any thread.
class TestCodecBackend final : public CodecBackend {
 public:
  using AudioFactory = std::function<std::unique_ptr<core::AudioReader>(std::uint32_t, std::uint16_t)>;
  using VideoFactory = std::function<std::unique_ptr<VideoDecoder>()>;
  using EncoderFactory = std::function<std::expected<std::unique_ptr<VideoEncoder>, core::EncodeError>(
      const std::filesystem::path&, const EncoderConfig&)>;

  void add_media(const std::filesystem::path& path, MediaInfo info) {
    locked([&] { media_[path] = info; });
  }
  void add_audio(const std::filesystem::path& path, AudioFactory factory) {
    locked([&] { audio_[path] = std::move(factory); });
  }
  void add_video(const std::filesystem::path& path, VideoFactory factory) {
    locked([&] { video_[path] = std::move(factory); });
  }
  void add_peaks(const std::filesystem::path& path, AudioPeaks peaks) {
    locked([&] { peaks_[path] = std::move(peaks); });
  }
  void set_encoder_options(RecordingEncoder::Options options) {
    locked([&] { encoder_options_ = options; });
  }
  void set_encoder_factory(EncoderFactory factory) {
    locked([&] { encoder_factory_ = std::move(factory); });
  }

  // One recording per RecordingEncoder handed out, in order.
  [[nodiscard]] std::vector<std::shared_ptr<EncoderRecording>> recordings() const {
    const std::lock_guard lock(mutex_);
    return recordings_;
  }

  std::expected<MediaInfo, core::DecodeError> probe(const std::filesystem::path& path) const override {
    const std::lock_guard lock(mutex_);
    if (auto it = media_.find(path); it != media_.end()) return it->second;
    return platform_codec_backend().probe(path);
  }
  std::expected<std::unique_ptr<core::AudioReader>, core::DecodeError> open_audio_reader(
      const std::filesystem::path& path, std::uint32_t sample_rate, std::uint16_t channels) const override {
    AudioFactory factory;
    {
      const std::lock_guard lock(mutex_);
      if (auto it = audio_.find(path); it != audio_.end()) factory = it->second;
    }
    if (!factory) return platform_codec_backend().open_audio_reader(path, sample_rate, channels);
    return factory(sample_rate, channels);
  }
  std::expected<std::unique_ptr<VideoDecoder>, core::DecodeError> open_video_decoder(
      const std::filesystem::path& path) const override {
    VideoFactory factory;
    {
      const std::lock_guard lock(mutex_);
      if (auto it = video_.find(path); it != video_.end()) factory = it->second;
    }
    if (!factory) return platform_codec_backend().open_video_decoder(path);
    return factory();
  }
  std::expected<AudioPeaks, core::DecodeError> audio_peaks(const std::filesystem::path& path,
                                                           std::size_t buckets) const override {
    const std::lock_guard lock(mutex_);
    if (auto it = peaks_.find(path); it != peaks_.end()) return it->second;
    return platform_codec_backend().audio_peaks(path, buckets);
  }
  std::expected<AudioPeaks, core::DecodeError> audio_peaks_per_second(const std::filesystem::path& path,
                                                                      std::uint64_t limit,
                                                                      double buckets_per_second) const override {
    const std::lock_guard lock(mutex_);
    if (auto it = peaks_.find(path); it != peaks_.end()) return it->second;
    return platform_codec_backend().audio_peaks_per_second(path, limit, buckets_per_second);
  }
  std::expected<std::unique_ptr<VideoEncoder>, core::EncodeError> open_encoder(
      const std::filesystem::path& output, const EncoderConfig& config) const override {
    EncoderFactory factory;
    {
      const std::lock_guard lock(mutex_);
      factory = encoder_factory_;
    }
    if (factory) return factory(output, config);
    auto recording = std::make_shared<EncoderRecording>();
    recording->output = output;
    recording->config = config;
    const std::lock_guard lock(mutex_);
    recordings_.push_back(recording);
    return std::make_unique<RecordingEncoder>(std::move(recording), encoder_options_);
  }

 private:
  template <typename F>
  void locked(F&& f) {
    const std::lock_guard lock(mutex_);
    f();
  }

  mutable std::mutex mutex_;
  std::map<std::filesystem::path, MediaInfo> media_;
  std::map<std::filesystem::path, AudioFactory> audio_;
  std::map<std::filesystem::path, VideoFactory> video_;
  std::map<std::filesystem::path, AudioPeaks> peaks_;
  RecordingEncoder::Options encoder_options_;
  EncoderFactory encoder_factory_;
  mutable std::vector<std::shared_ptr<EncoderRecording>> recordings_;
};

// Routes the codec functions to `backend` until the end of the scope.
class ScopedCodecBackend {
 public:
  explicit ScopedCodecBackend(std::shared_ptr<const CodecBackend> backend)
      : previous_(detail::install_codec_backend(std::move(backend))) {}
  ~ScopedCodecBackend() { detail::install_codec_backend(std::move(previous_)); }
  ScopedCodecBackend(const ScopedCodecBackend&) = delete;
  ScopedCodecBackend& operator=(const ScopedCodecBackend&) = delete;

 private:
  std::shared_ptr<const CodecBackend> previous_;
};

}  // namespace testing
}  // namespace velmora::decoder
