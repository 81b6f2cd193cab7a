#pragma once
// Audio playback without the sound card: the mixer that renders the project
// into blocks, the sink that copies current blocks into device buffers and
// counts what was played, the transport's side of the shared clock and the
// playback clock itself.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "media/block_ring.hpp"
#include "velmora/core/channel.hpp"
#include "velmora/render/export_audio.hpp"
#include "worker/media_messages.hpp"

namespace velmora::media {

using worker::AudioHandle;
using worker::AudioMsg;
using worker::AudioShared;

inline constexpr std::uint32_t kOutputRate = 48000;
inline constexpr std::uint32_t kPreviewBlocks = 4;
inline constexpr std::chrono::milliseconds kMixerPoll{4};
inline constexpr const char* kAudioTarget = "velmora_desktop::audio";

// a x b / c in 128 bits, toward zero, saturated to the i64 range; 0 when c is 0.
std::int64_t mul_div_saturating(std::int64_t a, std::int64_t b, std::int64_t c);

// The mixer thread's state. Messages are applied in batches; the plan is
// rebuilt once per batch that needs it.
class Mixer {
 public:
  void apply(AudioMsg msg);
  // Ends a batch: rebuilds or clears the mix plan when a message asked for it.
  void settle();
  [[nodiscard]] bool wants_blocks() const { return playing_ || preview_left_ > 0; }
  // Mixes the next block into `block` and advances. A failed mix logs, mutes
  // until the next snapshot, play or seek, and leaves the block silent.
  void mix_next(MixedBlock& block);

  [[nodiscard]] std::int64_t position() const { return position_; }
  [[nodiscard]] std::uint64_t generation() const { return generation_; }
  [[nodiscard]] bool playing() const { return playing_; }
  [[nodiscard]] std::uint32_t preview_left() const { return preview_left_; }
  [[nodiscard]] bool has_plan() const { return plan_.has_value(); }

 private:
  std::int64_t to_position(std::int64_t frame) const;

  std::shared_ptr<const models::Project> project_;
  std::optional<render::ExportAudioMixer> plan_;
  std::int64_t position_ = 0;
  std::uint64_t generation_ = 0;
  std::int32_t rate_num_ = 0;
  std::int32_t rate_den_ = 0;
  bool playing_ = false;
  std::uint32_t preview_left_ = 0;
  bool dirty_ = false;
};

// Runs the mixer until every sender is gone or the output side closed the
// ring: waits up to 4 ms for messages, then fills the ring while it has room,
// no message waits and there is something to play.
void mixer_loop(core::Receiver<AudioMsg> messages, std::shared_ptr<BlockRing> ring);

// The output side: copies blocks of the current generation into device
// buffers. Takes no lock and never allocates.
class CallbackSink {
 public:
  CallbackSink(std::shared_ptr<BlockRing> ring, std::shared_ptr<AudioShared> shared)
      : ring_(std::move(ring)), shared_(std::move(shared)) {}

  // Fills an interleaved buffer of `channels` channels; returns the frames
  // taken from blocks (the rest is silence).
  std::size_t fill(std::span<float> out, std::uint32_t channels);

 private:
  void drop_held();

  std::shared_ptr<BlockRing> ring_;
  std::shared_ptr<AudioShared> shared_;
  bool holding_ = false;
  std::size_t read_index_ = 0;  // in samples of the held block
};

// The transport's audio steps: shared fields first, the message last.
// Play at speed_num/speed_den: sound only at exactly 1/1.
void transport_play(AudioHandle& audio, std::int64_t frame, std::int32_t speed_num, std::int32_t speed_den);
// Pause and stop.
void transport_pause(AudioHandle& audio);
// The playhead moved while the transport does not play: a short preview from
// `frame`. Nothing happens without a mixer.
void seek_preview(AudioHandle& audio, std::int64_t frame);

struct TickArgs {
  std::int64_t start_frame = 0;
  std::int64_t start_ms = 0;
  std::int64_t now_ms = 0;
  std::int32_t rate_num = 0;
  std::int32_t rate_den = 0;
  std::int32_t speed_num = 0;
  std::int32_t speed_den = 0;
};

// The frame the wall clock gives: start frame plus the elapsed time (never
// negative) at rate x speed; a negative speed counts backwards.
std::int32_t wall_clock_frame(const TickArgs& args);
// The frame the device gives: the clock's start frame plus the frames played.
std::int32_t audio_clock_frame(const AudioShared& shared, std::uint32_t sample_rate, std::int32_t rate_num,
                               std::int32_t rate_den);

// The transport's clock. It follows the device while one plays at 1/1 and
// falls back to the wall clock for the rest of a play once the device has not
// moved for 250 ms (warning once), and for good once the output is lost.
class PlaybackClock {
 public:
  static constexpr std::int64_t kStallMs = 250;

  std::int32_t tick(const AudioHandle& audio, const TickArgs& args);
  [[nodiscard]] bool on_wall_time() const { return fallen_back_; }

 private:
  std::optional<std::uint64_t> generation_;
  std::uint64_t last_played_ = 0;
  std::int64_t last_progress_ms_ = 0;
  bool fallen_back_ = false;
};

}  // namespace velmora::media
