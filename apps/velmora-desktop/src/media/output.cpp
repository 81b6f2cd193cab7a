#include "media/output.hpp"

#include <alsa/asoundlib.h>
#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <mutex>
#include <utility>
#include <vector>

#include "velmora/core/log.hpp"
#include "worker/thread_name.hpp"

namespace velmora::media {
namespace {

// A missing "default" would otherwise print eight "ALSA lib" lines.
void silent_alsa_errors(const char*, int, const char*, int, const char*, ...) {}

std::string alsa_text(int err) { return snd_strerror(err); }

class AlsaDevice final : public PcmDevice {
 public:
  AlsaDevice(snd_pcm_t* pcm, std::uint32_t channels, std::size_t period)
      : pcm_(pcm), channels_(channels), period_(period) {}
  ~AlsaDevice() override {
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
  }
  AlsaDevice(const AlsaDevice&) = delete;
  AlsaDevice& operator=(const AlsaDevice&) = delete;

  [[nodiscard]] std::uint32_t channels() const override { return channels_; }
  [[nodiscard]] std::size_t period_frames() const override { return period_; }

  std::expected<std::size_t, std::string> wait_room(std::chrono::milliseconds timeout) override {
    const int ready = snd_pcm_wait(pcm_, static_cast<int>(timeout.count()));
    if (ready < 0) {
      if (auto r = recover(ready); !r) return std::unexpected(r.error());
    } else if (ready == 0) {
      return std::size_t{0};
    }
    snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_);
    if (avail < 0) {
      if (auto r = recover(static_cast<int>(avail)); !r) return std::unexpected(r.error());
      avail = snd_pcm_avail_update(pcm_);
      if (avail < 0) return std::unexpected(alsa_text(static_cast<int>(avail)));
    }
    return static_cast<std::size_t>(avail);
  }

  std::expected<void, std::string> write(std::span<const float> interleaved) override {
    const float* data = interleaved.data();
    auto frames = static_cast<snd_pcm_uframes_t>(interleaved.size() / channels_);
    while (frames > 0) {
      const snd_pcm_sframes_t n = snd_pcm_writei(pcm_, data, frames);
      if (n < 0) {
        if (n == -EAGAIN) continue;
        if (auto r = recover(static_cast<int>(n)); !r) return std::unexpected(r.error());
        continue;
      }
      data += static_cast<std::size_t>(n) * channels_;
      frames -= static_cast<snd_pcm_uframes_t>(n);
    }
    return {};
  }

 private:
  std::expected<void, std::string> recover(int err) {
    // Underruns and suspends are recovered; anything else ends the stream.
    if (const int r = snd_pcm_recover(pcm_, err, 1); r < 0) return std::unexpected(alsa_text(r));
    return {};
  }

  snd_pcm_t* pcm_;
  std::uint32_t channels_;
  std::size_t period_;
};

struct HwParamsDeleter {
  void operator()(snd_pcm_hw_params_t* p) const { snd_pcm_hw_params_free(p); }
};
struct SwParamsDeleter {
  void operator()(snd_pcm_sw_params_t* p) const { snd_pcm_sw_params_free(p); }
};

std::expected<std::unique_ptr<PcmDevice>, std::string> configure_alsa(snd_pcm_t* pcm) {
  snd_pcm_hw_params_t* raw_hw = nullptr;
  if (const int e = snd_pcm_hw_params_malloc(&raw_hw); e < 0) return std::unexpected(alsa_text(e));
  const std::unique_ptr<snd_pcm_hw_params_t, HwParamsDeleter> hw(raw_hw);
  if (const int e = snd_pcm_hw_params_any(pcm, hw.get()); e < 0) return std::unexpected(alsa_text(e));
  if (const int e = snd_pcm_hw_params_set_access(pcm, hw.get(), SND_PCM_ACCESS_RW_INTERLEAVED); e < 0) {
    return std::unexpected(alsa_text(e));
  }
  if (snd_pcm_hw_params_set_format(pcm, hw.get(), SND_PCM_FORMAT_FLOAT_LE) < 0 ||
      snd_pcm_hw_params_set_rate(pcm, hw.get(), kOutputRate, 0) < 0) {
    return std::unexpected(fmt::format("no f32 output config at {} Hz", kOutputRate));
  }
  unsigned channels = 2;
  if (const int e = snd_pcm_hw_params_set_channels_near(pcm, hw.get(), &channels); e < 0) {
    return std::unexpected(alsa_text(e));
  }
  snd_pcm_uframes_t buffer = kBufferFrames;
  snd_pcm_uframes_t period = kPeriodFrames;
  int dir = 0;
  if (const int e = snd_pcm_hw_params_set_buffer_size_near(pcm, hw.get(), &buffer); e < 0) {
    return std::unexpected(alsa_text(e));
  }
  if (const int e = snd_pcm_hw_params_set_period_size_near(pcm, hw.get(), &period, &dir); e < 0) {
    return std::unexpected(alsa_text(e));
  }
  if (const int e = snd_pcm_hw_params(pcm, hw.get()); e < 0) return std::unexpected(alsa_text(e));
  snd_pcm_hw_params_get_period_size(hw.get(), &period, &dir);
  snd_pcm_hw_params_get_buffer_size(hw.get(), &buffer);
  // Writes go in our own period size, whatever the device settled on.
  const std::size_t chunk = std::clamp<std::size_t>(period, 64, kPeriodFrames);

  snd_pcm_sw_params_t* raw_sw = nullptr;
  if (const int e = snd_pcm_sw_params_malloc(&raw_sw); e < 0) return std::unexpected(alsa_text(e));
  const std::unique_ptr<snd_pcm_sw_params_t, SwParamsDeleter> sw(raw_sw);
  if (const int e = snd_pcm_sw_params_current(pcm, sw.get()); e < 0) return std::unexpected(alsa_text(e));
  snd_pcm_sw_params_set_start_threshold(pcm, sw.get(), std::min<snd_pcm_uframes_t>(chunk, buffer));
  snd_pcm_sw_params_set_avail_min(pcm, sw.get(), std::min<snd_pcm_uframes_t>(chunk, buffer));
  if (const int e = snd_pcm_sw_params(pcm, sw.get()); e < 0) return std::unexpected(alsa_text(e));
  if (const int e = snd_pcm_prepare(pcm); e < 0) return std::unexpected(alsa_text(e));
  return std::make_unique<AlsaDevice>(pcm, channels, chunk);
}

std::int64_t steady_frames_since(std::chrono::steady_clock::time_point t0) {
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
  return us.count() * static_cast<std::int64_t>(kOutputRate) / 1'000'000;
}

}  // namespace

std::expected<std::unique_ptr<PcmDevice>, std::string> open_alsa_output(const std::string& name) {
  static std::once_flag silenced;
  std::call_once(silenced, [] { snd_lib_error_set_handler(&silent_alsa_errors); });
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0 || pcm == nullptr) {
    return std::unexpected(std::string("no default output device"));
  }
  auto device = configure_alsa(pcm);
  if (!device) snd_pcm_close(pcm);
  return device;
}

// ------------------------------------------------------------------ output thread

OutputThread::OutputThread(std::unique_ptr<PcmDevice> device, CallbackSink sink, std::shared_ptr<AudioShared> shared)
    : device_(std::move(device)),
      sink_(std::move(sink)),
      shared_(std::move(shared)),
      channels_(device_->channels()),
      thread_([this] { run(); }) {}

OutputThread::~OutputThread() {
  stop_.store(true);
  if (thread_.joinable()) thread_.join();
}

void OutputThread::run() {
  worker::set_current_thread_name("velmora-audio");
  const std::size_t period = std::max<std::size_t>(device_->period_frames(), 1);
  std::vector<float> buffer(period * std::max<std::uint32_t>(channels_, 1));
  const auto t0 = std::chrono::steady_clock::now();
  std::int64_t handed = 0;
  const auto fail = [this](const std::string& text) {
    core::log::warn(kAudioTarget, "audio stream error: " + text);
    shared_->lost.store(true);
  };
  while (!stop_.load()) {
    auto room = device_->wait_room(std::chrono::milliseconds(20));
    if (!room) return fail(room.error());
    if (*room < period) continue;
    const std::int64_t allowed = steady_frames_since(t0) + static_cast<std::int64_t>(kBufferFrames) - handed;
    if (allowed < static_cast<std::int64_t>(period)) {
      const auto short_by = static_cast<std::int64_t>(period) - allowed;
      std::this_thread::sleep_for(std::chrono::microseconds(short_by * 1'000'000 / kOutputRate + 1));
      continue;
    }
    sink_.fill(buffer, channels_);
    if (auto written = device_->write(buffer); !written) return fail(written.error());
    handed += static_cast<std::int64_t>(period);
  }
}

// ------------------------------------------------------------------ system

struct AudioSystem::Running {
  std::optional<core::Sender<AudioMsg>> sender;
  std::shared_ptr<BlockRing> ring;
  std::unique_ptr<OutputThread> output;
  std::thread mixer;

  ~Running() {
    sender.reset();
    output.reset();
    if (ring) ring->close_consumer();
    if (mixer.joinable()) mixer.join();
  }
};

AudioSystem::AudioSystem() : shared_(std::make_shared<AudioShared>()) {}
AudioSystem::AudioSystem(AudioSystem&&) noexcept = default;
AudioSystem& AudioSystem::operator=(AudioSystem&&) noexcept = default;
AudioSystem::~AudioSystem() = default;

AudioHandle AudioSystem::handle() const {
  if (!running_) return AudioHandle(std::nullopt, shared_, 0);
  return AudioHandle(running_->sender, shared_, kOutputRate);
}

std::uint32_t AudioSystem::sample_rate() const { return running_ ? kOutputRate : 0; }

std::expected<AudioSystem, std::string> AudioSystem::start_on(std::unique_ptr<PcmDevice> device) {
  AudioSystem system;
  auto running = std::make_unique<Running>();
  auto [tx, rx] = core::channel<AudioMsg>();
  running->sender = std::move(tx);
  running->ring = std::make_shared<BlockRing>();
  const std::uint32_t channels = device->channels();
  running->output =
      std::make_unique<OutputThread>(std::move(device), CallbackSink(running->ring, system.shared_), system.shared_);
  try {
    running->mixer = std::thread([rx = std::move(rx), ring = running->ring]() mutable {
      worker::set_current_thread_name("velmora-audio-mixer");
      mixer_loop(std::move(rx), std::move(ring));
    });
  } catch (const std::system_error& e) {
    return std::unexpected(std::string(e.what()));
  }
  system.running_ = std::move(running);
  core::log::info(kAudioTarget, "audio output ready", {{"sample_rate", kOutputRate}, {"device_channels", channels}});
  return system;
}

std::expected<AudioSystem, std::string> AudioSystem::try_start(const std::string& device) {
  auto opened = open_alsa_output(device);
  if (!opened) return std::unexpected(opened.error());
  return start_on(std::move(*opened));
}

AudioSystem AudioSystem::start(const std::string& device) {
  auto started = try_start(device);
  if (started) return std::move(*started);
  core::log::warn(kAudioTarget, "audio output unavailable, playback clock falls back to wall time: " + started.error());
  return AudioSystem();
}

}  // namespace velmora::media
