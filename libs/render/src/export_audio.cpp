#include "velmora/render/export_audio.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "audio_dsp.hpp"
#include "velmora/decoder/codec.hpp"
#include "velmora/models/clip.hpp"
#include "velmora/models/project.hpp"
#include "velmora/models/retiming.hpp"

namespace velmora::render {
namespace {

__extension__ typedef __int128 Wide;
__extension__ typedef unsigned __int128 UWide;

constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kI64Min = std::numeric_limits<std::int64_t>::min();

std::int64_t saturate(Wide v) { return static_cast<std::int64_t>(std::clamp<Wide>(v, kI64Min, kI64Max)); }

// Ticks (possibly the sum of two i64) at `rate` as sample frames.
std::int64_t frames_at(Wide ticks, core::Rational rate) {
  if (!rate.is_valid_rate()) return 0;
  // |ticks| < 2^65, den < 2^31, 48000 < 2^16: the product stays below 2^112.
  return saturate(ticks * rate.den * kMixSampleRate / rate.num);
}

// floor / ceil of a finite or infinite value, saturated to the i64 range.
std::int64_t floor_i64(double v) {
  if (v >= 9.2233720368547758e18) return kI64Max;
  if (v < -9.2233720368547758e18) return kI64Min;
  return static_cast<std::int64_t>(std::floor(v));
}
std::int64_t ceil_i64(double v) {
  if (v >= 9.2233720368547758e18) return kI64Max;
  if (v < -9.2233720368547758e18) return kI64Min;
  return static_cast<std::int64_t>(std::ceil(v));
}

core::DecodeError failure(std::string_view operation, const std::filesystem::path& path,
                          const core::DecodeError& cause) {
  return core::DecodeError::decode(fmt::format("{} {}: {}", operation, path.string(), cause.message()));
}

// Reads until `buffer` holds whole stereo frames or the stream ends: a reader
// may hand out less than asked without being at the end.
std::expected<std::size_t, core::DecodeError> read_fully(core::AudioReader& reader, std::span<float> buffer) {
  const std::size_t wanted = buffer.size() / kMixChannels;
  std::size_t done = 0;
  while (done < wanted) {
    auto got = reader.read(buffer.subspan(done * kMixChannels));
    if (!got) return std::unexpected(std::move(got.error()));
    if (*got == 0) break;
    done += std::min(*got, wanted - done);
  }
  return done;
}

// Source position (fractional frame from source_start) of clip offset `p`.
double source_position(const SpanWarp& warp, double p, double len) {
  if (const auto* rate = std::get_if<SpanWarp::Rate>(&warp.value)) {
    return p * static_cast<double>(rate->num) / static_cast<double>(rate->den);
  }
  if (const auto* curve = std::get_if<SpanWarp::Curve>(&warp.value)) {
    double x = p / len;
    if (curve->average > 0.0) x = models::speed_curve_integral(curve->curve, x) / curve->average;
    return x * static_cast<double>(curve->source_length);
  }
  return p;
}

// Fills `dst` with the source frames [base, base + dst.size() / 2). Frames
// before the file's first frame, or before where the reader landed after a
// seek, are silence. Returns how many frames from the front are filled; fewer
// than asked means the stream ended there, which the span remembers.
std::expected<std::size_t, core::DecodeError> fetch_window(ExportAudioMixer::Span& span, Wide base,
                                                           std::span<float> dst) {
  const std::size_t frames = dst.size() / kMixChannels;
  const Wide target = std::max<Wide>(base, 0);
  if (target - base >= static_cast<Wide>(frames)) {
    std::fill(dst.begin(), dst.end(), 0.0F);
    return frames;
  }
  auto lead = static_cast<std::size_t>(target - base);
  std::size_t filled = lead;
  Wide landed = 0;
  const bool continuing = span.next_frame && target <= *span.next_frame &&
                          static_cast<Wide>(*span.next_frame) - target <= static_cast<Wide>(span.tail_frames);
  if (continuing) {
    // The reader is already where this window continues: the frames between
    // target and there come from the tail of the previous read.
    landed = *span.next_frame;
    filled = static_cast<std::size_t>(std::min<Wide>(landed - base, static_cast<Wide>(frames)));
    for (std::size_t k = lead; k < filled; ++k) {
      const auto back = static_cast<std::size_t>(landed - (base + static_cast<Wide>(k)));  // 1..tail_frames
      const std::size_t from = (span.tail_frames - back) * kMixChannels;
      dst[k * kMixChannels] = span.tail[from];
      dst[k * kMixChannels + 1] = span.tail[from + 1];
    }
  } else {
    span.next_frame.reset();
    if (auto sought = span.reader->seek_to_frame(static_cast<std::uint64_t>(saturate(target))); !sought) {
      return std::unexpected(failure("seek audio source", span.path, sought.error()));
    }
    landed = static_cast<Wide>(span.reader->position());
    lead = static_cast<std::size_t>(std::clamp<Wide>(landed - base, 0, static_cast<Wide>(frames)));
    filled = lead;
  }
  std::fill_n(dst.begin(), lead * kMixChannels, 0.0F);

  std::size_t read = 0;
  if (filled < frames) {
    auto got = read_fully(*span.reader, dst.subspan(filled * kMixChannels));
    if (!got) {
      span.next_frame.reset();
      return std::unexpected(failure("decode audio source", span.path, got.error()));
    }
    read = *got;
  }
  const Wide reader_at = landed + static_cast<Wide>(read);
  if (filled + read < frames) span.source_end = saturate(reader_at);

  // Remember the last real frames for a block that continues from here.
  const std::size_t end = filled + read;
  const std::size_t keep = std::min<std::size_t>(end - lead, span.tail.size() / kMixChannels);
  if (read > 0 || !continuing) {
    std::copy_n(dst.begin() + static_cast<std::ptrdiff_t>((end - keep) * kMixChannels), keep * kMixChannels,
                span.tail.begin());
    span.tail_frames = keep;
  }
  span.next_frame = saturate(reader_at);
  return end;
}

}  // namespace

std::int64_t ticks_to_sample_frames(std::int64_t ticks, core::Rational rate) { return frames_at(ticks, rate); }

AudioBlock audio_block_for_frame(std::uint64_t index, core::Rational frame_rate) {
  if (!frame_rate.is_valid_rate()) return {};
  const UWide scale = static_cast<UWide>(frame_rate.den) * kMixSampleRate;
  const auto at = [&](UWide i) {
    const UWide v = i * scale / static_cast<UWide>(frame_rate.num);  // i <= 2^64: below 2^112
    return v > static_cast<UWide>(kI64Max) ? kI64Max : static_cast<std::int64_t>(v);
  };
  const std::int64_t start = at(index);
  const std::int64_t end = at(static_cast<UWide>(index) + 1);
  return {start, std::max<std::int64_t>(end - start, 0)};
}

std::optional<ExportAudioMixer> ExportAudioMixer::for_project(const models::Project& project) {
  const models::Timeline& timeline = project.timeline;
  const core::Rational r = timeline.frame_rate;
  const auto to_frames = [r](std::int64_t tick) { return frames_at(tick, r); };

  std::vector<Span> spans;
  for (const models::Track& track : timeline.tracks_ordered()) {
    if (track.muted) continue;
    for (const models::Clip* clip : track.clips_ordered()) {
      if (clip->freeze_frame || clip->reversed) continue;
      // A NaN constant is as silent as 0.
      if (const float* v = clip->volume.constant_value(); v != nullptr && !(*v > 0.0F)) continue;
      if (!timeline.carries_own_audio(clip->id)) continue;
      const models::ClipSource::Media* played = clip->content.media();
      if (played == nullptr) continue;
      const models::MediaSource* media = project.media_source(played->media);
      // An image never sounds; opening it as audio would only fail the mix.
      if (media == nullptr || !media->has_audio || media->is_image) continue;

      SpanWarp warp;
      if (const float* c = clip->speed_curve.constant_value(); c != nullptr && *c == 1.0F) {
        // A speed with a part <= 0 cannot play; the model refuses it too.
        if (!clip->speed.is_valid_rate()) continue;
        if (clip->speed.num != clip->speed.den) warp.value = SpanWarp::Rate{clip->speed.num, clip->speed.den};
      } else {
        warp.value =
            SpanWarp::Curve{clip->speed_curve, frames_at(played->source.duration.value, played->source.duration.rate),
                            clip->speed_curve_average()};
      }

      Span span;
      span.path = media->path;
      span.volume = clip->volume.map_ticks(to_frames);
      span.pan = clip->pan.map_ticks(to_frames);
      span.warp = std::move(warp);
      span.timeline_start = frames_at(clip->timeline.start.value, r);
      span.timeline_end = frames_at(static_cast<Wide>(clip->timeline.start.value) + clip->timeline.duration.value, r);
      span.source_start = frames_at(played->source.start.value, played->source.start.rate);
      span.fade_in = frames_at(clip->fade_in, r);
      span.fade_out = frames_at(clip->fade_out, r);
      span.denoise = clip->denoise;
      spans.push_back(std::move(span));
    }
  }
  if (spans.empty()) return std::nullopt;
  return ExportAudioMixer(std::move(spans));
}

std::expected<void, core::DecodeError> ExportAudioMixer::mix_into(std::int64_t start, std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0F);
  const std::int64_t end = saturate(static_cast<Wide>(start) + static_cast<Wide>(out.size() / kMixChannels));

  for (Span& span : spans_) {
    if (!(span.timeline_start < end && start < span.timeline_end)) continue;
    const std::int64_t t = std::max(start, span.timeline_start);
    const std::int64_t o = std::min(end, span.timeline_end);
    if (!span.reader) {
      auto reader = open_span_reader(span);
      if (!reader) return std::unexpected(std::move(reader.error()));
      span.reader = std::move(*reader);
    }
    auto mixed = std::holds_alternative<SpanWarp::Identity>(span.warp.value) ? mix_identity(span, start, t, o, out)
                                                                             : mix_warped(span, start, t, o, out);
    if (!mixed) return mixed;
  }

  for (float& sample : out) sample = std::isnan(sample) ? 0.0F : std::clamp(sample, -1.0F, 1.0F);
  return {};
}

std::expected<void, core::DecodeError> ExportAudioMixer::mix_identity(Span& span, std::int64_t start, std::int64_t t,
                                                                      std::int64_t o, std::span<float> out) {
  const Wide requested = static_cast<Wide>(t) - span.timeline_start + span.source_start;
  if (span.source_end && saturate(std::max<Wide>(requested, 0)) >= *span.source_end) return {};
  const auto n = static_cast<std::size_t>(o - t);
  scratch_.resize(n * kMixChannels);
  auto got = fetch_window(span, requested, std::span<float>(scratch_).first(n * kMixChannels));
  if (!got) return std::unexpected(std::move(got.error()));
  accumulate_span_samples(span, t, *got, static_cast<std::size_t>(t - start) * kMixChannels, out, scratch_);
  return {};
}

std::expected<void, core::DecodeError> ExportAudioMixer::mix_warped(Span& span, std::int64_t start, std::int64_t t,
                                                                    std::int64_t o, std::span<float> out) {
  const auto n = static_cast<std::size_t>(o - t);
  const double len = static_cast<double>(
      std::max<std::int64_t>(saturate(static_cast<Wide>(span.timeline_end) - span.timeline_start), 1));
  // Offsets within one clip are far below 2^53: exact as doubles.
  const auto first = static_cast<double>(saturate(static_cast<Wide>(t) - span.timeline_start));

  positions_.resize(n);
  double lowest = std::numeric_limits<double>::infinity();
  double highest = -std::numeric_limits<double>::infinity();
  bool any = false;
  for (std::size_t j = 0; j < n; ++j) {
    const double src = source_position(span.warp, first + static_cast<double>(j), len);
    positions_[j] = src;
    if (std::isnan(src)) continue;
    any = true;
    lowest = std::min(lowest, src);
    highest = std::max(highest, src);
  }
  const std::int64_t lo = any ? floor_i64(lowest) : 0;
  const std::int64_t hi = any ? saturate(static_cast<Wide>(ceil_i64(highest)) + 1) : 1;
  const Wide count = static_cast<Wide>(hi) - lo;
  if (count <= 0 || count > kMaxWarpWindow) return {};

  const Wide base = static_cast<Wide>(lo) + span.source_start;
  if (span.source_end && saturate(std::max<Wide>(base, 0)) >= *span.source_end) return {};
  const auto frames = static_cast<std::size_t>(count);
  warp_scratch_.resize(frames * kMixChannels);
  auto fetched = fetch_window(span, base, warp_scratch_);
  if (!fetched) return std::unexpected(std::move(fetched.error()));
  const std::size_t got = *fetched;

  scratch_.assign(n * kMixChannels, 0.0F);
  for (std::size_t j = 0; j < n; ++j) {
    const double d = positions_[j] - static_cast<double>(lo);
    if (std::isnan(d)) continue;
    const std::size_t v = d > 0.0 ? static_cast<std::size_t>(d) : 0;  // d < count here
    if (v >= got) continue;
    const float* a = &warp_scratch_[v * kMixChannels];
    float* dst = &scratch_[j * kMixChannels];
    if (v + 1 < got) {
      const float* b = a + kMixChannels;
      const auto f = static_cast<float>(d - static_cast<double>(v));
      dst[0] = a[0] + (b[0] - a[0]) * f;
      dst[1] = a[1] + (b[1] - a[1]) * f;
    } else {
      dst[0] = a[0];
      dst[1] = a[1];
    }
  }
  accumulate_span_samples(span, t, n, static_cast<std::size_t>(t - start) * kMixChannels, out, scratch_);
  return {};
}

void ExportAudioMixer::adopt_readers(ExportAudioMixer& previous) {
  for (Span& span : spans_) {
    if (span.reader) continue;
    for (Span& old : previous.spans_) {
      if (!old.reader || old.path != span.path || old.denoise != span.denoise) continue;
      span.reader = std::move(old.reader);
      span.source_end = old.source_end;
      span.next_frame = old.next_frame;
      span.tail = old.tail;
      span.tail_frames = old.tail_frames;
      break;
    }
  }
}

std::expected<std::unique_ptr<core::AudioReader>, core::DecodeError> open_span_reader(
    const ExportAudioMixer::Span& span) {
  auto reader = decoder::open_audio_reader(span.path, kMixSampleRate, kMixChannels);
  if (!reader) return std::unexpected(failure("open audio source", span.path, reader.error()));
  if (span.denoise) return std::make_unique<DenoiseReader>(std::move(*reader), kMixChannels);
  return std::move(*reader);
}

void accumulate_span_samples(const ExportAudioMixer::Span& span, std::int64_t s, std::size_t count, std::size_t offset,
                             std::span<float> out, std::span<const float> src) {
  if (offset >= out.size()) return;
  const std::size_t room = out.size() - offset;
  const float* volume = span.volume.constant_value();
  const float* pan = span.pan.constant_value();

  if (volume != nullptr && *volume == 1.0F && pan != nullptr && *pan == 0.0F && span.fade_in == 0 &&
      span.fade_out == 0) {
    const std::size_t samples = std::min({count * kMixChannels, room, src.size()});
    for (std::size_t k = 0; k < samples; ++k) out[offset + k] += src[k];
    return;
  }

  // Constant-power pan, scaled so that the centre keeps unity gain on both sides.
  constexpr float kQuarterPi = 0.7853982F;
  constexpr float kSqrt2 = 1.4142135F;
  const auto angle = [](float p) { return (std::clamp(p, -1.0F, 1.0F) + 1.0F) * kQuarterPi; };
  const float fixed_angle = pan != nullptr ? angle(*pan) : 0.0F;
  const float fixed_left = std::cos(fixed_angle);
  const float fixed_right = std::sin(fixed_angle);

  const std::int64_t duration = saturate(static_cast<Wide>(span.timeline_end) - span.timeline_start);
  const Wide first = static_cast<Wide>(s) - span.timeline_start;
  const std::size_t frames = std::min({count, room / kMixChannels, src.size() / kMixChannels});
  for (std::size_t k = 0; k < frames; ++k) {
    const std::int64_t rel = saturate(first + static_cast<Wide>(k));
    const float g = models::audio_gain_at(rel, duration, span.volume, span.fade_in, span.fade_out);
    float left = fixed_left;
    float right = fixed_right;
    if (pan == nullptr) {
      const float a = angle(span.pan.sample_at(static_cast<double>(rel)));
      left = std::cos(a);
      right = std::sin(a);
    }
    out[offset + 2 * k] += src[2 * k] * g * left * kSqrt2;
    out[offset + 2 * k + 1] += src[2 * k + 1] * g * right * kSqrt2;
  }
}

}  // namespace velmora::render
