#include "velmora/render/export.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "transactional_file.hpp"
#include "velmora/core/log.hpp"
#include "velmora/core/video_frame.hpp"
#include "velmora/render/export_audio.hpp"
#include "velmora/render/resolve.hpp"

namespace velmora::render {

namespace {

__extension__ typedef __int128 Wide;

constexpr std::string_view kTarget = "velmora_render::export";

constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();

// A frame whose block would need more samples than this is mixed and encoded
// in pieces of this many frames, so that a project with an absurdly slow
// rate cannot ask for gigabytes at once. Every real rate stays far below it.
constexpr std::int64_t kMaxAudioChunkFrames = std::int64_t{1} << 20;

// The renderer's motion-blur switch, on for the length of a scope.
class MotionBlurOn {
 public:
  explicit MotionBlurOn(Renderer& renderer) : renderer_(renderer), before_(renderer.motion_blur()) {
    renderer_.set_motion_blur(true);
  }
  ~MotionBlurOn() { renderer_.set_motion_blur(before_); }
  MotionBlurOn(const MotionBlurOn&) = delete;
  MotionBlurOn& operator=(const MotionBlurOn&) = delete;

 private:
  Renderer& renderer_;
  bool before_;
};

// The rendered picture as the encoder takes it: one tightly packed RGBA plane.
core::VideoFrame wrap_frame(core::RgbaImage image, core::RationalTime pts) {
  core::VideoFrame frame;
  frame.pts = pts;
  frame.coded_width = image.width;
  frame.coded_height = image.height;
  frame.visible = core::VisibleRect{0, 0, image.width, image.height};
  frame.format = core::PixelFormat::Rgba8;
  std::vector<core::FramePlane> planes;
  planes.push_back(core::FramePlane{std::move(image.pixels), image.width * 4, image.height});
  frame.storage = std::move(planes);
  return frame;
}

bool is_unsupported(const core::EncodeError& error) { return error.kind == core::EncodeError::Kind::Unsupported; }

}  // namespace

ExportSettings ExportSettings::for_project(const models::Project& project) {
  const auto [width, height] = resolve::canvas_size(project);
  return ExportSettings{width, height, project.timeline.frame_rate};
}

ExportSettings ExportSettings::evened() const {
  const auto even = [](std::uint32_t v) { return std::max<std::uint32_t>(v & ~std::uint32_t{1}, 2); };
  return ExportSettings{even(width), even(height), frame_rate};
}

std::uint64_t export_frame_count(core::RationalTime duration, core::Rational rate) {
  const core::Rational d = duration.rate;
  if (!d.is_valid_rate() || !rate.is_valid_rate()) return 0;
  Wide count = 0;
  if (d == rate) {
    count = duration.value;
  } else {
    const Wide numerator = static_cast<Wide>(duration.value) * d.den * rate.num;
    const Wide divisor = static_cast<Wide>(d.num) * rate.den;
    const Wide magnitude = (numerator < 0 ? -numerator : numerator) + divisor / 2;
    count = magnitude / divisor;
    if (numerator < 0) count = -count;
  }
  if (count <= 0) return 0;
  return static_cast<std::uint64_t>(std::min<Wide>(count, kI64Max));
}

decoder::EncoderConfig export_config_with(const models::Project& project, const ExportSettings& settings) {
  decoder::EncoderConfig config;
  config.video = decoder::VideoOutputConfig{settings.width, settings.height, settings.frame_rate};
  if (ExportAudioMixer::for_project(project)) {
    config.audio = decoder::AudioOutputConfig{static_cast<std::uint32_t>(kMixSampleRate), kMixChannels};
  }
  return config;
}

std::expected<ExportSummary, RenderError> export_observed(Renderer& renderer, const models::Project& project,
                                                          decoder::VideoEncoder& encoder,
                                                          const ExportSettings& settings,
                                                          const ExportProgress& progress) {
  const core::Rational rate = settings.frame_rate;
  const std::uint64_t total = export_frame_count(project.timeline.duration(), rate);
  const auto canvas = resolve::canvas_size(project);
  const bool same_size = canvas.first == settings.width && canvas.second == settings.height;

  // No observer: nothing to report to and nobody to cancel.
  const auto go_on = [&progress](std::uint64_t done, std::uint64_t of) { return !progress || progress(done, of); };

  const MotionBlurOn blur(renderer);
  std::optional<ExportAudioMixer> mixer = ExportAudioMixer::for_project(project);
  // A project with nothing audible asks for no audio stream; that is no loss.
  bool audio_written = mixer.has_value();
  std::vector<float> samples;

  for (std::uint64_t i = 0; i < total; ++i) {
    if (!go_on(i, total)) return std::unexpected(RenderError::cancelled());

    const core::RationalTime time{static_cast<std::int64_t>(i), rate};
    auto image = same_size ? renderer.render_frame(project, time)
                           : renderer.render_frame_sized(project, time, settings.width, settings.height);
    if (!image) return std::unexpected(std::move(image.error()));
    {
      const core::VideoFrame frame = wrap_frame(std::move(*image), time);
      if (auto sent = encoder.encode_video_frame(frame); !sent) return std::unexpected(RenderError(sent.error()));
    }

    if (!mixer) continue;
    const AudioBlock block = audio_block_for_frame(i, rate);
    std::int64_t at = block.start;
    std::int64_t left = block.frames;
    // One call per frame; only a block beyond the chunk bound is split, and
    // an empty block is still passed on.
    do {
      const std::int64_t frames = std::min(left, kMaxAudioChunkFrames);
      const auto count = static_cast<std::size_t>(frames) * kMixChannels;
      if (samples.size() < count) samples.resize(count);
      const std::span<float> chunk(samples.data(), count);
      if (auto mixed = mixer->mix_into(at, chunk); !mixed) return std::unexpected(RenderError(mixed.error()));
      if (auto sent = encoder.encode_audio(chunk, core::RationalTime{at, core::Rational{kMixSampleRate, 1}}); !sent) {
        // An encoder that cannot write sound gets a silent file from here on;
        // the picture is still worth having, but the loss must not go unseen.
        if (!is_unsupported(sent.error())) return std::unexpected(RenderError(sent.error()));
        VELMORA_LOG_WARN(kTarget, "encoder refused audio; the export goes on without sound",
                         {{"frame", i}, {"sample", at}, {"error", sent.error().message()}});
        mixer.reset();
        audio_written = false;
        break;
      }
      at += frames;
      left -= frames;
    } while (left > 0);
  }

  if (auto finished = encoder.finish(); !finished) return std::unexpected(RenderError(finished.error()));
  (void)go_on(total, total);
  return ExportSummary{total, audio_written};
}

std::expected<ExportSummary, RenderError> export_to_file_observed(Renderer& renderer, const models::Project& project,
                                                                  const std::filesystem::path& destination,
                                                                  ExportSettings settings,
                                                                  const ExportProgress& progress) {
  settings = settings.evened();
  auto staged = TransactionalFile::create(destination);
  if (!staged) return std::unexpected(RenderError(std::move(staged.error())));
  const decoder::EncoderConfig config = export_config_with(project, settings);

  std::expected<ExportSummary, RenderError> written;
  {
    auto encoder = decoder::open_encoder(staged->staging_file(), config);
    if (!encoder) return std::unexpected(RenderError(std::move(encoder.error())));
    written = export_observed(renderer, project, **encoder, settings, progress);
    // The encoder goes first, so that its own clean-up has run before the
    // staged file is published or removed.
  }
  if (!written) return written;
  if (auto published = std::move(*staged).publish(); !published) {
    return std::unexpected(RenderError(std::move(published.error())));
  }
  return written;
}

std::expected<ExportSummary, RenderError> export_to_file(Renderer& renderer, const models::Project& project,
                                                         const std::filesystem::path& destination) {
  return export_to_file_observed(renderer, project, destination, ExportSettings::for_project(project),
                                 [](std::uint64_t, std::uint64_t) { return true; });
}

}  // namespace velmora::render
