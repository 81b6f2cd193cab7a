#include "media/playback.hpp"

#include <algorithm>
#include <limits>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>

#include "velmora/core/log.hpp"
#include "velmora/models/project.hpp"

namespace velmora::media {
namespace {

__extension__ typedef __int128 PlaybackWide;

std::int64_t saturate_playback_i64(PlaybackWide v) {
  constexpr auto lo = static_cast<PlaybackWide>(std::numeric_limits<std::int64_t>::min());
  constexpr auto hi = static_cast<PlaybackWide>(std::numeric_limits<std::int64_t>::max());
  return static_cast<std::int64_t>(std::clamp(v, lo, hi));
}

std::int32_t clamp_playback_i32(PlaybackWide v) {
  constexpr auto lo = static_cast<PlaybackWide>(std::numeric_limits<std::int32_t>::min());
  constexpr auto hi = static_cast<PlaybackWide>(std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(std::clamp(v, lo, hi));
}

}  // namespace

std::int64_t mul_div_saturating(std::int64_t a, std::int64_t b, std::int64_t c) {
  if (c == 0) return 0;
  return saturate_playback_i64(static_cast<PlaybackWide>(a) * b / c);
}

// ------------------------------------------------------------------ mixer

std::int64_t Mixer::to_position(std::int64_t frame) const {
  if (rate_num_ <= 0 || rate_den_ <= 0) return 0;
  return saturate_playback_i64(static_cast<PlaybackWide>(frame) * rate_den_ * kOutputRate / rate_num_);
}

void Mixer::apply(AudioMsg msg) {
  std::visit(
      [this](auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, AudioMsg::Snapshot>) {
          if (!m.project) return;
          const core::Rational rate = m.project->timeline.frame_rate;
          if (playing_ && rate_num_ > 0 && (rate.num != rate_num_ || rate.den != rate_den_)) {
            // Keep the same project frame playing across a frame-rate change.
            const std::int64_t frame =
                rate_den_ > 0
                    ? saturate_playback_i64(static_cast<PlaybackWide>(position_) * rate_num_ / rate_den_ / kOutputRate)
                    : 0;
            position_ =
                rate.num > 0 && rate.den > 0
                    ? saturate_playback_i64(static_cast<PlaybackWide>(frame) * rate.den * kOutputRate / rate.num)
                    : 0;
          }
          project_ = std::move(m.project);
          rate_num_ = rate.num;
          rate_den_ = rate.den;
          dirty_ = true;
        } else if constexpr (std::is_same_v<M, AudioMsg::Play>) {
          position_ = to_position(m.frame);
          generation_ = m.generation;
          playing_ = true;
          preview_left_ = 0;
          dirty_ = true;
        } else if constexpr (std::is_same_v<M, AudioMsg::Stop>) {
          playing_ = false;
          preview_left_ = 0;
        } else {
          position_ = to_position(m.frame);
          generation_ = m.generation;
          playing_ = false;
          preview_left_ = kPreviewBlocks;
          dirty_ = true;
        }
      },
      msg.value);
}

void Mixer::settle() {
  if (!dirty_) return;
  dirty_ = false;
  std::optional<render::ExportAudioMixer> previous = std::exchange(plan_, std::nullopt);
  if (project_) plan_ = render::ExportAudioMixer::for_project(*project_);
  // Keep the sources an edit left alone open: reopening costs a seek per clip.
  if (plan_ && previous) plan_->adopt_readers(*previous);
}

void Mixer::mix_next(MixedBlock& block) {
  block.samples.fill(0.0F);
  block.generation = generation_;
  if (plan_) {
    if (auto mixed = plan_->mix_into(position_, block.samples); !mixed) {
      core::log::warn(kAudioTarget, "audio mix failed, muting until the next edit/seek: " + mixed.error().message());
      plan_.reset();
      block.samples.fill(0.0F);
    }
  }
  position_ = saturate_playback_i64(static_cast<PlaybackWide>(position_) + kBlockFrames);
  if (!playing_ && preview_left_ > 0) --preview_left_;
}

void mixer_loop(core::Receiver<AudioMsg> messages, std::shared_ptr<BlockRing> ring) {
  Mixer mixer;
  std::optional<AudioMsg> waiting;
  while (!ring->consumer_gone()) {
    std::optional<AudioMsg> first = std::exchange(waiting, std::nullopt);
    if (!first) {
      auto got = messages.recv_timeout(kMixerPoll);
      if (!got && got.error() == core::RecvTimeoutError::Disconnected) return;
      if (got) first = std::move(*got);
    }
    if (first) {
      mixer.apply(std::move(*first));
      while (auto more = messages.try_recv()) mixer.apply(std::move(*more));
      mixer.settle();
    }
    while (mixer.wants_blocks() && !waiting) {
      if (ring->consumer_gone()) return;
      MixedBlock* block = ring->writable();
      if (block == nullptr) break;
      mixer.mix_next(*block);
      ring->commit();
      // A message that arrived meanwhile interrupts mixing at the next block.
      if (auto next = messages.try_recv()) waiting = std::move(*next);
    }
  }
}

// ------------------------------------------------------------------ sink

void CallbackSink::drop_held() {
  if (holding_) ring_->pop();
  holding_ = false;
  read_index_ = 0;
}

std::size_t CallbackSink::fill(std::span<float> out, std::uint32_t channels) {
  std::fill(out.begin(), out.end(), 0.0F);
  const bool playing = shared_->playing.load();
  if (!playing && !shared_->scrubbing.load()) {
    drop_held();
    return 0;
  }
  const std::uint64_t generation = shared_->generation.load();
  const std::size_t ch = std::max<std::uint32_t>(channels, 1);
  if (out.size() < ch) return 0;
  const std::size_t wanted = out.size() / ch;
  std::size_t written = 0;
  while (written < wanted) {
    const MixedBlock* block = holding_ ? ring_->front() : nullptr;
    if (block == nullptr || block->generation != generation || read_index_ >= kBlockSamples) {
      drop_held();
      while ((block = ring_->front()) != nullptr && block->generation != generation) ring_->pop();
      if (block == nullptr) break;  // underrun: the rest stays silent
      holding_ = true;
      read_index_ = 0;
    }
    const std::size_t n = std::min(wanted - written, (kBlockSamples - read_index_) / 2);
    const float* src = block->samples.data() + read_index_;
    float* dst = out.data() + written * ch;
    for (std::size_t f = 0; f < n; ++f, src += 2, dst += ch) {
      if (ch == 1) {
        dst[0] = (src[0] + src[1]) * 0.5F;
      } else {
        dst[0] = src[0];
        dst[1] = src[1];
      }
    }
    read_index_ += n * 2;
    written += n;
    if (read_index_ >= kBlockSamples) drop_held();
  }
  if (playing) {
    shared_->played.fetch_add(written);
    if (written < wanted) shared_->underruns.fetch_add(1);
  }
  return written;
}

// ------------------------------------------------------------------ transport

void transport_play(AudioHandle& audio, std::int64_t frame, std::int32_t speed_num, std::int32_t speed_den) {
  AudioShared& s = audio.shared();
  if (speed_num == 1 && speed_den == 1) {
    const std::uint64_t g = s.generation.fetch_add(1) + 1;
    s.start_frame.store(frame);
    s.played.store(0);
    s.scrubbing.store(false);
    s.playing.store(true);
    audio.send(AudioMsg{AudioMsg::Play{frame, g}});
    return;
  }
  s.playing.store(false);
  s.scrubbing.store(false);
  audio.send(AudioMsg{AudioMsg::Stop{}});
}

void transport_pause(AudioHandle& audio) {
  audio.shared().playing.store(false);
  audio.shared().scrubbing.store(false);
  audio.send(AudioMsg{AudioMsg::Stop{}});
}

void seek_preview(AudioHandle& audio, std::int64_t frame) {
  if (!audio.connected()) return;
  AudioShared& s = audio.shared();
  const std::uint64_t g = s.generation.fetch_add(1) + 1;
  s.playing.store(false);
  s.scrubbing.store(true);
  audio.send(AudioMsg{AudioMsg::Seek{frame, g}});
}

// ------------------------------------------------------------------ clock

std::int32_t wall_clock_frame(const TickArgs& a) {
  if (a.rate_num <= 0 || a.rate_den <= 0 || a.speed_num == 0 || a.speed_den <= 0) {
    return clamp_playback_i32(a.start_frame);
  }
  const PlaybackWide elapsed = std::max<PlaybackWide>(static_cast<PlaybackWide>(a.now_ms) - a.start_ms, 0);
  const PlaybackWide advance =
      elapsed * a.rate_num * a.speed_num / (static_cast<PlaybackWide>(a.rate_den) * a.speed_den * 1000);
  return clamp_playback_i32(saturate_playback_i64(static_cast<PlaybackWide>(a.start_frame) + advance));
}

std::int32_t audio_clock_frame(const AudioShared& shared, std::uint32_t sample_rate, std::int32_t rate_num,
                               std::int32_t rate_den) {
  const std::int64_t start = shared.start_frame.load();
  if (rate_num <= 0 || rate_den <= 0 || sample_rate == 0) return clamp_playback_i32(start);
  const PlaybackWide advance =
      static_cast<PlaybackWide>(shared.played.load()) * rate_num / (static_cast<PlaybackWide>(rate_den) * sample_rate);
  return clamp_playback_i32(saturate_playback_i64(static_cast<PlaybackWide>(start) + advance));
}

std::int32_t PlaybackClock::tick(const AudioHandle& audio, const TickArgs& args) {
  if (!audio.connected() || args.speed_num != 1 || args.speed_den != 1) return wall_clock_frame(args);
  const AudioShared& s = audio.shared();
  const std::uint64_t generation = s.generation.load();
  const std::uint64_t played = s.played.load();
  if (generation_ != generation) {
    generation_ = generation;
    last_played_ = played;
    last_progress_ms_ = args.now_ms;
    fallen_back_ = false;
  }
  if (!fallen_back_) {
    if (played != last_played_) {
      last_played_ = played;
      last_progress_ms_ = args.now_ms;
    } else if (s.lost.load() || args.now_ms - last_progress_ms_ >= kStallMs) {
      fallen_back_ = true;
      core::log::warn(kAudioTarget, "audio output stalled, playback clock falls back to wall time",
                      {{"stalled_ms", args.now_ms - last_progress_ms_}, {"lost", s.lost.load()}});
    }
  }
  if (fallen_back_) return wall_clock_frame(args);
  return audio_clock_frame(s, audio.sample_rate(), args.rate_num, args.rate_den);
}

}  // namespace velmora::media
