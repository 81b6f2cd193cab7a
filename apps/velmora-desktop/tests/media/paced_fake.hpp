#pragma once
// A sound card stand-in for the clock tests and the playback benchmark.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <thread>

#include "media/output.hpp"

namespace velmora::media::testing {

// A sound card stand-in that takes frames at 48000 per second of wall time
// into a 1920-frame buffer, and can be told to stop taking frames or to fail.
struct FakeControl {
  std::atomic<bool> stalled{false};
  std::atomic<bool> fail{false};
  std::atomic<std::uint64_t> written{0};
  std::atomic<float> last_peak{0.0F};  // loudest sample of the latest write
};

class PacedFakeDevice final : public PcmDevice {
 public:
  PacedFakeDevice(std::shared_ptr<FakeControl> control, std::uint32_t channels)
      : control_(std::move(control)), channels_(channels) {}
  [[nodiscard]] std::uint32_t channels() const override { return channels_; }
  [[nodiscard]] std::size_t period_frames() const override { return kPeriodFrames; }

  std::expected<std::size_t, std::string> wait_room(std::chrono::milliseconds timeout) override {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (true) {
      if (control_->fail) return std::unexpected(std::string("device unplugged"));
      const std::size_t room = room_now();
      if (room >= kPeriodFrames || std::chrono::steady_clock::now() >= until) return room;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::expected<void, std::string> write(std::span<const float> interleaved) override {
    float peak = 0.0F;
    for (const float s : interleaved) peak = std::max(peak, s < 0.0F ? -s : s);
    control_->last_peak.store(peak);
    control_->written += interleaved.size() / channels_;
    return {};
  }

 private:
  std::size_t room_now() {
    if (!control_->stalled) {
      consumed_ = static_cast<std::uint64_t>(
          std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0_).count() * 48 /
          1000);
    }
    const std::uint64_t queued = control_->written - std::min<std::uint64_t>(consumed_, control_->written);
    return queued >= kBufferFrames ? 0 : kBufferFrames - static_cast<std::size_t>(queued);
  }

  std::shared_ptr<FakeControl> control_;
  std::uint32_t channels_;
  std::chrono::steady_clock::time_point t0_ = std::chrono::steady_clock::now();
  std::uint64_t consumed_ = 0;
};

}  // namespace velmora::media::testing
