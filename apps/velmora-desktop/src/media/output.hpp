#pragma once
// The audio output: a PCM device seam (ALSA in the product, a paced fake in
// the clock tests), the output thread that feeds it one period at a time, and
// the AudioSystem that owns the output and the mixer.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "media/block_ring.hpp"
#include "media/playback.hpp"

namespace velmora::media {

// About 40 ms of device buffer in periods of about 10 ms: asked for, never
// taken from the device's default (a "null" device reports 206 million frames).
inline constexpr std::size_t kBufferFrames = 1920;
inline constexpr std::size_t kPeriodFrames = 480;

class PcmDevice {
 public:
  virtual ~PcmDevice() = default;
  [[nodiscard]] virtual std::uint32_t channels() const = 0;
  [[nodiscard]] virtual std::size_t period_frames() const = 0;
  // Waits up to `timeout` for room; the frames that fit now (0 on timeout).
  // Underruns are recovered inside; an error means the stream failed.
  virtual std::expected<std::size_t, std::string> wait_room(std::chrono::milliseconds timeout) = 0;
  // Writes interleaved frames of channels() samples each.
  virtual std::expected<void, std::string> write(std::span<const float> interleaved) = 0;
};

// Opens an ALSA PCM for playback: FLOAT_LE at 48000 Hz, two channels or the
// nearest count the device takes, ~40 ms buffer in ~10 ms periods. ALSA's own
// error printing is silenced once per process.
std::expected<std::unique_ptr<PcmDevice>, std::string> open_alsa_output(const std::string& name);

// The output thread: waits for the device, fills one period from the sink and
// writes it. It never hands a device more than the wall time elapsed plus the
// buffer, so a device that does not pace cannot run the clock ahead. A stream
// error is logged and marks the output lost.
class OutputThread {
 public:
  OutputThread(std::unique_ptr<PcmDevice> device, CallbackSink sink, std::shared_ptr<AudioShared> shared);
  ~OutputThread();
  OutputThread(const OutputThread&) = delete;
  OutputThread& operator=(const OutputThread&) = delete;

  [[nodiscard]] std::uint32_t channels() const { return channels_; }

 private:
  void run();

  std::unique_ptr<PcmDevice> device_;
  CallbackSink sink_;
  std::shared_ptr<AudioShared> shared_;
  std::uint32_t channels_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Audio playback as the program holds it: the mixer's sender, the shared
// clock, the sample rate and the running output. Dropping it stops the output
// and the mixer and joins both threads.
class AudioSystem {
 public:
  static constexpr const char* kDefaultDevice = "default";

  // Never fails: without an output it logs once and returns a silent system
  // whose handles have no sender and sample rate 0.
  static AudioSystem start(const std::string& device = kDefaultDevice);
  static std::expected<AudioSystem, std::string> try_start(const std::string& device = kDefaultDevice);
  // The same on a device already opened.
  static std::expected<AudioSystem, std::string> start_on(std::unique_ptr<PcmDevice> device);

  AudioSystem(AudioSystem&&) noexcept;
  AudioSystem& operator=(AudioSystem&&) noexcept;
  ~AudioSystem();

  [[nodiscard]] AudioHandle handle() const;
  [[nodiscard]] std::uint32_t sample_rate() const;

 private:
  struct Running;
  AudioSystem();
  std::unique_ptr<Running> running_;
  std::shared_ptr<AudioShared> shared_;
};

}  // namespace velmora::media
