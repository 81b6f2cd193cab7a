#include "audio_dsp.hpp"

#include <speex/speex_preprocess.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmora::render {

namespace {

constexpr float kInputScale = 32768.0F;
constexpr float kOutputScale = 1.0F / 32768.0F;

SpeexPreprocessState_* new_state() {
  SpeexPreprocessState* state =
      speex_preprocess_state_init(static_cast<int>(DenoiseReader::kFrameLength), DenoiseReader::kSampleRate);
  spx_int32_t on = 1;
  speex_preprocess_ctl(state, SPEEX_PREPROCESS_SET_DENOISE, &on);
  return state;
}

// Into the 16-bit range; a NaN from a broken decoder becomes silence.
float to_pcm_range(float sample) {
  if (std::isnan(sample)) return 0.0F;
  return std::clamp(sample * kInputScale, -32768.0F, 32767.0F);
}

}  // namespace

void DenoiseReader::StateDeleter::operator()(SpeexPreprocessState_* state) const noexcept {
  speex_preprocess_state_destroy(state);
}

DenoiseReader::DenoiseReader(std::unique_ptr<core::AudioReader> inner, std::size_t channels)
    : queues_(std::max<std::size_t>(channels, 1)),
      frames_out_(std::max<std::size_t>(channels, 1)),
      frames_in_(std::max<std::size_t>(channels, 1)),
      inner_(std::move(inner)),
      channels_(std::max<std::size_t>(channels, 1)) {
  for (auto& frame : frames_out_) frame.fill(0.0F);
  for (auto& frame : frames_in_) frame.fill(0.0F);
  reset_denoise();
}

DenoiseReader::~DenoiseReader() = default;
DenoiseReader::DenoiseReader(DenoiseReader&&) noexcept = default;
DenoiseReader& DenoiseReader::operator=(DenoiseReader&&) noexcept = default;

void DenoiseReader::reset_denoise() {
  states_.clear();
  states_.reserve(channels_);
  for (std::size_t c = 0; c < channels_; ++c) states_.emplace_back(new_state());
}

std::expected<std::size_t, core::DecodeError> DenoiseReader::read(std::span<float> out) {
  if (out.size() < channels_) return 0;
  const std::size_t wanted = out.size() / channels_;
  std::size_t done = 0;
  for (;;) {
    const std::size_t take = std::min(pending_.size() / channels_, wanted - done);
    const std::size_t take_samples = take * channels_;
    std::copy_n(pending_.begin(), take_samples, out.begin() + static_cast<std::ptrdiff_t>(done * channels_));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(take_samples));
    done += take;
    if (done >= wanted) return done;

    const std::size_t request = std::max(wanted - done, kFrameLength);
    scratch_.resize(request * channels_, 0.0F);
    auto got = inner_->read(std::span<float>(scratch_.data(), request * channels_));
    if (!got) return std::unexpected(std::move(got.error()));
    // A reader claiming more than it was given room for delivered at most that.
    const std::size_t frames = std::min(*got, request);
    if (frames == 0) return done;

    const std::size_t samples = frames * channels_;
    for (std::size_t i = 0; i < samples; ++i) queues_[i % channels_].push_back(scratch_[i]);
    process_complete_frames();
  }
}

void DenoiseReader::process_complete_frames() {
  const auto complete = [&] {
    return std::all_of(queues_.begin(), queues_.end(), [](const auto& q) { return q.size() >= kFrameLength; });
  };
  while (complete()) {
    for (std::size_t c = 0; c < channels_; ++c) {
      auto& queue = queues_[c];
      std::transform(queue.begin(), queue.begin() + kFrameLength, frames_in_[c].begin(), to_pcm_range);
      queue.erase(queue.begin(), queue.begin() + kFrameLength);
    }
    for (std::size_t c = 0; c < channels_; ++c) {
      // Already clamped to the 16-bit range, so the conversion cannot overflow.
      std::transform(frames_in_[c].begin(), frames_in_[c].end(), pcm_.begin(),
                     [](float v) { return static_cast<std::int16_t>(std::lround(v)); });
      speex_preprocess_run(states_[c].get(), pcm_.data());
      std::transform(pcm_.begin(), pcm_.end(), frames_out_[c].begin(),
                     [](std::int16_t v) { return static_cast<float>(v); });
    }
    if (!discard_first_) {
      pending_.reserve(pending_.size() + kFrameLength * channels_);
      for (std::size_t k = 0; k < kFrameLength; ++k) {
        for (std::size_t c = 0; c < channels_; ++c) {
          pending_.push_back(std::clamp(frames_out_[c][k] * kOutputScale, -1.0F, 1.0F));
        }
      }
    }
    discard_first_ = false;
  }
}

std::expected<void, core::DecodeError> DenoiseReader::seek_to_frame(std::uint64_t frame) {
  reset_denoise();
  pending_.clear();
  for (auto& queue : queues_) queue.clear();
  discard_first_ = true;
  return inner_->seek_to_frame(frame);
}

std::uint64_t DenoiseReader::position() const { return inner_->position(); }

}  // namespace velmora::render
