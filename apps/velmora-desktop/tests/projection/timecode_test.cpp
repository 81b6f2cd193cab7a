#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "projection/timecode.hpp"

namespace velmora::projection {
namespace {

struct TimecodeCase {
  std::int64_t frame;
  std::int64_t num;
  std::int64_t den;
  bool drop;
  const char* text;
};

TEST(FormatTimecode, Table) {
  const TimecodeCase cases[] = {
      {0, 24, 1, false, "00:00:00:00"},
      {86400, 24, 1, false, "01:00:00:00"},
      {1800, 30000, 1001, true, "00:01:00;02"},
      {17982, 30000, 1001, true, "00:10:00;00"},
      {1799, 30000, 1001, true, "00:00:59;29"},
      {1800, 30000, 1001, false, "00:01:00:00"},  // 30 frames per second without dropping
      {3723 * 25 + 4, 25, 1, false, "01:02:03:04"},
      {3600, 60000, 1001, true, "00:01:00;04"},  // 59.94 drops four per minute
      {360000 * 24, 24, 1, false, "100:00:00:00"},  // hours grow past two digits
  };
  // Rates and frames no caller sends give some text without overflowing.
  EXPECT_FALSE(format_timecode(std::numeric_limits<std::int64_t>::max(), 30000, 1001, true).empty());
  EXPECT_FALSE(format_timecode(5, std::numeric_limits<std::int64_t>::max(), 1, true).empty());
  EXPECT_EQ(format_timecode(5, 0, 1, false), "00:00:00:00");
  for (const TimecodeCase& c : cases) {
    EXPECT_EQ(format_timecode(c.frame, c.num, c.den, c.drop), c.text) << c.frame << " at " << c.num << "/" << c.den;
  }
}

std::vector<std::string> labels_of(const List<RulerTick>& ticks, bool major_only) {
  std::vector<std::string> out;
  for (const RulerTick& t : ticks) {
    if (!major_only || t.major) out.push_back(t.label.str());
  }
  return out;
}

TEST(RulerTicks, TwoSecondMajorsWithSixFrameMinorsAt24Fps) {
  // 1 to 20 frames are all under 90 px at 3 px per frame; one second is 72 px.
  const List<RulerTick> ticks = ticks_model(0.0F, 300.0F, 3.0F, 24, 1);
  ASSERT_FALSE(ticks.empty());
  EXPECT_EQ(ticks[0].x, 0.0F);
  EXPECT_TRUE(ticks[0].major);
  EXPECT_EQ(ticks[0].label, Text("00:00"));
  EXPECT_FALSE(ticks[1].major);
  EXPECT_EQ(ticks[1].x, 18.0F);  // minor step 48 / 8 = 6 frames
  EXPECT_TRUE(ticks[1].label.empty());
  EXPECT_EQ(ticks[8].x, 144.0F);
  EXPECT_EQ(ticks[8].label, Text("00:02"));
  const std::vector<std::string> majors = labels_of(ticks, true);
  EXPECT_EQ(majors, (std::vector<std::string>{"00:00", "00:02", "00:04"}));
}

TEST(RulerTicks, FrameLabelsInsideASecondAt25Fps) {
  const List<RulerTick> ticks = ticks_model(0.0F, 480.0F, 20.0F, 25, 1);
  const std::vector<std::string> majors = labels_of(ticks, true);
  ASSERT_GE(majors.size(), 6U);
  EXPECT_EQ(std::vector<std::string>(majors.begin(), majors.begin() + 6),
            (std::vector<std::string>{"00:00", "5f", "10f", "15f", "20f", "00:01"}));
  EXPECT_EQ(ticks[1].x, 20.0F);  // one frame per minor tick
  EXPECT_FALSE(ticks[1].major);
}

TEST(RulerTicks, ScrolledViewStartsNearTheOffsetAndSkipsNegativeFrames) {
  // Scrolled 1000 px: frame 0 is far to the left, the first tick lies within the margin.
  const List<RulerTick> scrolled = ticks_model(-1000.0F, 200.0F, 10.0F, 30, 1);
  ASSERT_FALSE(scrolled.empty());
  EXPECT_LE(scrolled[0].x, 0.0F);
  EXPECT_GE(scrolled[0].x, -70.0F);
  // Not scrolled: nothing left of frame 0.
  const List<RulerTick> start = ticks_model(0.0F, 200.0F, 10.0F, 30, 1);
  EXPECT_EQ(start[0].x, 0.0F);
}

TEST(RulerTicks, LongLabelsAndCapAndRejectedInputs) {
  // 0.0001 px per frame at 1/1: no step reaches 90 px, so n * 36000 frames.
  const List<RulerTick> far = ticks_model(-3600.0F * 1.0F, 10.0F, 1.0F, 1, 1);
  bool saw_hour = false;
  for (const RulerTick& t : far) saw_hour = saw_hour || t.label == Text("1:00:00");
  EXPECT_TRUE(saw_hour);

  const List<RulerTick> wide = ticks_model(0.0F, 1.0e7F, 13.0F, 24, 1);
  EXPECT_EQ(wide.size(), kMaxRulerTicks);

  // Extreme scroll and zoom stay within the 64-bit frame range.
  EXPECT_LE(ticks_model(-1.0e30F, 1920.0F, 1.0e-30F, 24, 1).size(), kMaxRulerTicks);
  EXPECT_LE(ticks_model(-1.0e30F, 1920.0F, 1.0e30F, 24, 1).size(), kMaxRulerTicks);
  EXPECT_LE(ticks_model(1.0e30F, 1920.0F, 1.0e-30F, 24, 1).size(), kMaxRulerTicks);
  EXPECT_TRUE(ticks_model(0.0F, 1920.0F, 0.0F, 24, 1).empty());
  EXPECT_TRUE(ticks_model(0.0F, 0.0F, 3.0F, 24, 1).empty());
  EXPECT_TRUE(ticks_model(0.0F, 1920.0F, 3.0F, 0, 1).empty());
  EXPECT_TRUE(ticks_model(0.0F, 1920.0F, 3.0F, 24, 0).empty());
}

Clip clip_at(std::int32_t start, std::int32_t duration, std::int32_t num, std::int32_t den) {
  Clip clip;
  clip.span.start = {.den = den, .num = num, .value = start};
  clip.span.duration = {.den = den, .num = num, .value = duration};
  return clip;
}

TEST(SequenceDuration, LatestClipEndAtTheSequenceRate) {
  Sequence sequence;
  sequence.frame_rate = {.den = 1, .num = 30};
  EXPECT_EQ(sequence_duration(sequence), (RationalTime{.den = 1, .num = 30, .value = 0}));

  sequence.tracks = std::vector<Track>{
      Track{.clips = std::vector<Clip>{clip_at(0, 30, 30, 1), clip_at(100, 20, 30, 1)}},
      Track{.clips = std::vector<Clip>{clip_at(10, 5, 30, 1)}},
  };
  EXPECT_EQ(sequence_duration(sequence).value, 120);

  // 25 frames at 24/1 end at 1.0417 s, between frames 31 and 32 at 30/1: the later one.
  sequence.tracks = std::vector<Track>{Track{.clips = std::vector<Clip>{clip_at(0, 25, 24, 1)}}};
  EXPECT_EQ(sequence_duration(sequence).value, 32);

  sequence.tracks = std::vector<Track>{Track{.clips = std::vector<Clip>{clip_at(2'000'000'000, 2'000'000'000, 30, 1)}}};
  EXPECT_EQ(sequence_duration(sequence).value, 2'147'483'647);
}

}  // namespace
}  // namespace velmora::projection
