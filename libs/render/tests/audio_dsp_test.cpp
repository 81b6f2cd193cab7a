#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

#include "audio_dsp.hpp"

namespace velmora::render {
namespace {

constexpr std::size_t kFrame = DenoiseReader::kFrameLength;
using ReadResult = std::expected<std::size_t, core::DecodeError>;
using SeekResult = std::expected<void, core::DecodeError>;

// What the wrapped reader was asked.
struct ReaderLog {
  std::vector<std::size_t> read_requests;  // in frames
  std::vector<std::uint64_t> seeks;
};

// A decoded stream scripted by the test: interleaved samples held in memory,
// with optional failures on a given read call or on seeks.
class ScriptedReader final : public core::AudioReader {
 public:
  ScriptedReader(std::vector<float> samples, std::size_t channels, std::shared_ptr<ReaderLog> log)
      : samples_(std::move(samples)), channels_(channels), log_(std::move(log)) {}

  std::optional<std::size_t> fail_read_call;  // 0-based index of the read call that fails
  std::optional<core::DecodeError> seek_error;

  std::expected<std::size_t, core::DecodeError> read(std::span<float> buffer) override {
    const std::size_t call = log_->read_requests.size();
    log_->read_requests.push_back(buffer.size() / channels_);
    if (fail_read_call == call) return std::unexpected(core::DecodeError::decode("corrupt packet"));
    const std::size_t total = samples_.size() / channels_;
    const std::size_t start = std::min<std::uint64_t>(position_, total);
    const std::size_t frames = std::min(buffer.size() / channels_, total - start);
    std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(start * channels_), frames * channels_, buffer.begin());
    position_ = start + frames;
    return frames;
  }

  std::expected<void, core::DecodeError> seek_to_frame(std::uint64_t frame) override {
    log_->seeks.push_back(frame);
    if (seek_error) return std::unexpected(*seek_error);
    position_ = frame;
    return {};
  }

  [[nodiscard]] std::uint64_t position() const override { return position_; }

 private:
  std::vector<float> samples_;
  std::size_t channels_;
  std::shared_ptr<ReaderLog> log_;
  std::uint64_t position_ = 0;
};

struct Rig {
  std::shared_ptr<ReaderLog> log = std::make_shared<ReaderLog>();
  ScriptedReader* inner = nullptr;
  std::unique_ptr<DenoiseReader> reader;

  Rig(std::vector<float> samples, std::size_t channels) {
    auto scripted = std::make_unique<ScriptedReader>(std::move(samples), channels, log);
    inner = scripted.get();
    reader = std::make_unique<DenoiseReader>(std::move(scripted), channels);
  }
};

// Reads in chunks of `chunk_frames` until the end; returns every delivered sample.
std::vector<float> drain(DenoiseReader& reader, std::size_t chunk_frames) {
  std::vector<float> all;
  std::vector<float> chunk(chunk_frames * reader.channels());
  for (;;) {
    auto got = reader.read(chunk);
    EXPECT_TRUE(got.has_value());
    if (!got || *got == 0) return all;
    all.insert(all.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(*got * reader.channels()));
  }
}

std::vector<float> white_noise(std::size_t samples, float amplitude, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<float> out(samples);
  for (auto& s : out) s = amplitude * (static_cast<float>(rng()) / 4294967296.0F * 2.0F - 1.0F);
  return out;
}

// A voiced tone in bursts of 200 ms over light noise: the kind of signal the
// suppressor keeps.
std::vector<float> tone_bursts(std::size_t frames) {
  std::vector<float> out = white_noise(frames, 0.01F, 7);
  for (std::size_t n = 0; n < frames; ++n) {
    if ((n / 9600) % 2 == 1) continue;
    const double t = static_cast<double>(n) / 48000.0;
    out[n] += static_cast<float>(0.4 * std::sin(2.0 * std::numbers::pi * 220.0 * t) +
                                 0.2 * std::sin(2.0 * std::numbers::pi * 660.0 * t));
  }
  return out;
}

std::vector<float> interleave(const std::vector<float>& left, const std::vector<float>& right) {
  std::vector<float> out;
  out.reserve(left.size() * 2);
  for (std::size_t i = 0; i < left.size(); ++i) {
    out.push_back(left[i]);
    out.push_back(right[i]);
  }
  return out;
}

double energy(const std::vector<float>& samples, std::size_t from, std::size_t to, std::size_t stride = 1,
              std::size_t offset = 0) {
  double sum = 0.0;
  for (std::size_t i = from * stride + offset; i < to * stride; i += stride) sum += double(samples[i]) * samples[i];
  return sum;
}

TEST(DenoiseReader, ReadsAheadInWholeFramesAndDropsTheFirst) {
  Rig rig(std::vector<float>(48000 * 2, 0.1F), 2);
  std::vector<float> out(1000 * 2);
  auto got = rig.reader->read(out);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, 1000U);
  // 1000 in: two frames, the first dropped. Then 520, then the last 40 frames.
  EXPECT_EQ(rig.log->read_requests, (std::vector<std::size_t>{1000, 520, 480}));
  EXPECT_EQ(rig.reader->position(), 2000U);
  EXPECT_EQ(rig.reader->position(), rig.inner->position());
}

TEST(DenoiseReader, DeliversOnlyCompletedFramesAfterTheFirst) {
  struct Case {
    std::size_t channels;
    std::size_t source_frames;
    std::size_t chunk_frames;
    std::size_t delivered;
  };
  const Case cases[] = {
      {2, 700, 1000, 0},     // one frame completes and is dropped
      {2, 480, 100, 0},      //
      {2, 1500, 1000, 960},  // three frames, the first dropped, 60 left over
      {1, 961, 7, 480},      //
      {1, 4800, 333, 4320},  //
      {3, 2400, 1, 1920},    //
      {2, 0, 64, 0},
  };
  for (const auto& c : cases) {
    Rig rig(std::vector<float>(c.source_frames * c.channels, 0.25F), c.channels);
    const auto all = drain(*rig.reader, c.chunk_frames);
    EXPECT_EQ(all.size(), c.delivered * c.channels)
        << c.channels << " channels, " << c.source_frames << " frames in chunks of " << c.chunk_frames;
    // The end stays the end.
    std::vector<float> more(8 * c.channels);
    EXPECT_EQ(rig.reader->read(more), ReadResult(0));
  }
}

TEST(DenoiseReader, SliceShorterThanOneFrameLeavesTheInnerReaderAlone) {
  Rig rig(std::vector<float>(48000 * 2, 0.1F), 2);
  std::vector<float> one(1);
  EXPECT_EQ(rig.reader->read(one), ReadResult(0));
  EXPECT_EQ(rig.reader->read(std::span<float>()), ReadResult(0));
  EXPECT_TRUE(rig.log->read_requests.empty());

  // Three samples on two channels are one whole frame.
  std::vector<float> three(3, -7.0F);
  EXPECT_EQ(rig.reader->read(three), ReadResult(1));
  EXPECT_EQ(three[2], -7.0F);
}

TEST(DenoiseReader, OutputLinesUpWithTheInput) {
  // Loud broadband bursts over a quiet floor: their samples correlate only
  // with themselves, so the output must match the input at lag 0.
  const std::size_t frames = 48000 * 2;
  auto input = white_noise(frames, 0.005F, 11);
  const auto bursts = white_noise(frames, 0.6F, 12);
  for (std::size_t n = 0; n < frames; ++n) {
    if (n % 9600 < 1920) input[n] += bursts[n];
  }
  Rig rig(input, 1);
  const auto output = drain(*rig.reader, 1024);
  ASSERT_GT(output.size(), 48000U);
  const auto correlation = [&](std::ptrdiff_t lag) {
    double sum = 0.0;
    for (std::size_t n = 4800; n + 4800 < output.size(); ++n) {
      sum += double(output[n]) * input[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(n) + lag)];
    }
    return sum;
  };
  const double aligned = correlation(0);
  EXPECT_GT(aligned, 0.0);
  for (std::ptrdiff_t lag : {-960, -480, -240, -1, 1, 240, 480, 960}) {
    EXPECT_GT(aligned, 10.0 * std::abs(correlation(lag)))
        << "lag " << lag << ": " << correlation(lag) << " vs " << aligned;
  }
}

TEST(DenoiseReader, ReducesNoiseEnergy) {
  const std::size_t frames = 48000 * 3;
  for (std::size_t channels : {1U, 2U}) {
    const auto input = channels == 1 ? white_noise(frames, 0.05F, 1)
                                     : interleave(white_noise(frames, 0.05F, 2), white_noise(frames, 0.05F, 3));
    Rig rig(input, channels);
    const auto output = drain(*rig.reader, 2048);
    ASSERT_GE(output.size(), (frames - 2 * kFrame) * channels);
    // Once the suppressor has learnt the noise floor (the first second).
    for (std::size_t c = 0; c < channels; ++c) {
      const double before = energy(input, 48000, 48000 * 2 + 48000 / 2, channels, c);
      const double after = energy(output, 48000, 48000 * 2 + 48000 / 2, channels, c);
      EXPECT_GT(before, 0.0);
      EXPECT_LT(after, 0.5 * before) << "channel " << c << " of " << channels;
    }
  }
}

TEST(DenoiseReader, KeepsChannelsApart) {
  const std::size_t frames = 48000;
  const auto voiced = tone_bursts(frames);
  const std::vector<float> silent(frames, 0.0F);
  for (bool voiced_left : {true, false}) {
    Rig rig(voiced_left ? interleave(voiced, silent) : interleave(silent, voiced), 2);
    const auto output = drain(*rig.reader, 4096);
    ASSERT_FALSE(output.empty());
    const std::size_t loud = voiced_left ? 0 : 1;
    EXPECT_GT(energy(output, 0, output.size() / 2, 2, loud), 10.0);
    EXPECT_EQ(energy(output, 0, output.size() / 2, 2, 1 - loud), 0.0);
  }
}

TEST(DenoiseReader, SeekForgetsBufferedAudioAndSuppressorHistory) {
  const std::size_t frames = 48000 * 2;
  const auto input = interleave(tone_bursts(frames), white_noise(frames, 0.2F, 5));

  Rig seeked(input, 2);
  std::vector<float> out(1000 * 2);
  ASSERT_EQ(seeked.reader->read(out), ReadResult(1000));
  ASSERT_TRUE(seeked.reader->seek_to_frame(12345).has_value());
  EXPECT_EQ(seeked.log->seeks, (std::vector<std::uint64_t>{12345}));
  EXPECT_EQ(seeked.reader->position(), 12345U);
  std::vector<float> after_seek(3000 * 2);
  ASSERT_EQ(seeked.reader->read(after_seek), ReadResult(3000));
  // The first inner read after the seek starts a fresh frame sequence.
  EXPECT_EQ(seeked.log->read_requests[3], 3000U);

  // A reader that starts at that frame from scratch delivers the same samples.
  Rig fresh(input, 2);
  ASSERT_TRUE(fresh.inner->seek_to_frame(12345).has_value());
  std::vector<float> expected(3000 * 2);
  ASSERT_EQ(fresh.reader->read(expected), ReadResult(3000));
  EXPECT_EQ(after_seek, expected);
}

TEST(DenoiseReader, PassesInnerErrorsThrough) {
  Rig reading(std::vector<float>(48000, 0.1F), 1);
  reading.inner->fail_read_call = 1;
  std::vector<float> out(2000);
  EXPECT_EQ(reading.reader->read(out), (ReadResult(std::unexpect, core::DecodeError::decode("corrupt packet"))));

  Rig seeking(std::vector<float>(48000, 0.1F), 1);
  seeking.inner->seek_error = core::DecodeError::seek("no index");
  EXPECT_EQ(seeking.reader->seek_to_frame(100), (SeekResult(std::unexpect, core::DecodeError::seek("no index"))));
}

TEST(DenoiseReader, OutOfRangeInputStaysWithinRange) {
  const std::size_t frames = 48000;
  std::vector<float> input(frames * 2);
  for (std::size_t n = 0; n < frames; ++n) {
    const float square = (n / 60) % 2 == 0 ? 4.0F : -4.0F;
    input[2 * n] = square;
    input[2 * n + 1] = n % 1000 == 0 ? std::numeric_limits<float>::quiet_NaN()
                                     : (n % 2 == 0 ? std::numeric_limits<float>::infinity() : -1e9F);
  }
  Rig rig(input, 2);
  const auto output = drain(*rig.reader, 1500);
  ASSERT_FALSE(output.empty());
  for (float s : output) {
    ASSERT_TRUE(std::isfinite(s));
    ASSERT_LE(std::abs(s), 1.0F);
  }
  EXPECT_GT(energy(output, 0, output.size() / 2, 2, 0), 1.0);
}

}  // namespace
}  // namespace velmora::render
