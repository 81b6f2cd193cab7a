#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "projection/records.hpp"

namespace velmora::projection {
namespace {

// True when a field holds its type's zero value (records' default).
struct ZeroCheck {
  std::vector<std::string> not_zero;

  template <typename T>
  void operator()(std::string_view name, const T& value) {
    if constexpr (std::is_same_v<T, Text>) {
      if (!value.empty()) not_zero.emplace_back(name);
    } else if constexpr (requires { value.items(); }) {
      if (!value.empty()) not_zero.emplace_back(name);
    } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
      if (value != T{}) not_zero.emplace_back(name);
    } else if constexpr (std::is_same_v<T, Color>) {
      if (value != Color{}) not_zero.emplace_back(name);
    } else if constexpr (std::is_same_v<T, Image>) {
      if (!value.empty()) not_zero.emplace_back(name);
    } else {
      ZeroCheck inner;
      visit_fields(value, inner);
      for (auto& field : inner.not_zero) not_zero.push_back(std::string(name) + "." + field);
    }
  }
};

TEST(UiRecords, DefaultClipIsZeroEverywhere) {
  const Clip clip;
  ZeroCheck check;
  visit_fields(clip, check);
  EXPECT_TRUE(check.not_zero.empty()) << "first non-zero field: " << check.not_zero.front();
  EXPECT_EQ(RecordFields<Clip>::count, 175);
  EXPECT_EQ(RecordFields<TextClipStyle>::count, 24);
  EXPECT_EQ(RecordFields<ClipCapabilities>::count, 12);
}

TEST(UiRecords, FieldListsWalkInDeclarationOrder) {
  std::vector<std::string> names;
  TimeRange range;
  visit_fields(range, [&](std::string_view name, auto&) { names.emplace_back(name); });
  EXPECT_EQ(names, (std::vector<std::string>{"duration", "start"}));

  names.clear();
  const Clip clip;
  visit_fields(clip, [&](std::string_view name, const auto&) { names.emplace_back(name); });
  ASSERT_EQ(names.size(), 175U);
  EXPECT_EQ(names.front(), "adjust_brightness");
  EXPECT_EQ(names.back(), "volume_path");
}

TEST(UiRecords, CopySharesTextAndListsAndOutlivesTheOriginal) {
  auto original = std::make_unique<Clip>();
  original->name = std::string("Beach at dusk");
  original->kf_opacity = std::vector<ParamKeyframe>{ParamKeyframe{.tick = 4, .value_x = 0.5F}};
  original->effects = std::vector<EffectView>{EffectView{.id = "blur", .label = "Blur", .params = {}}};

  const Clip copy = *original;
  EXPECT_TRUE(copy.name.shares_with(original->name));
  EXPECT_TRUE(copy.kf_opacity.shares_with(original->kf_opacity));
  original.reset();

  EXPECT_EQ(copy.name, Text("Beach at dusk"));
  ASSERT_EQ(copy.kf_opacity.size(), 1U);
  EXPECT_EQ(copy.kf_opacity[0].tick, 4);
  EXPECT_EQ(copy.effects[0].label, Text("Blur"));
}

TEST(UiRecords, TextStyleEqualityIsFieldByFieldAndNanNeverEqual) {
  TextClipStyle a;
  a.font = "Inter";
  a.size = 48.0F;
  TextClipStyle b = a;
  EXPECT_EQ(a, b);
  b.font = "Roboto";
  EXPECT_NE(a, b);

  TextClipStyle nan_size;
  nan_size.size = std::numeric_limits<float>::quiet_NaN();
  const TextClipStyle nan_copy = nan_size;
  EXPECT_NE(nan_size, nan_copy);

  ClipCapabilities caps;
  ClipCapabilities other;
  other.visual_d = true;
  EXPECT_NE(caps, other);
  EXPECT_EQ(TimeRange{}, TimeRange{});
}

TEST(UiRecords, InitialSequenceAndProject) {
  const Project project;
  const Sequence& sequence = project.sequence;
  EXPECT_TRUE(project.media.empty());
  EXPECT_TRUE(project.media_audio.empty());
  EXPECT_TRUE(sequence.id.empty());
  EXPECT_EQ(sequence.frame_rate.num, 24);
  EXPECT_EQ(sequence.frame_rate.den, 1);
  EXPECT_EQ(sequence.background, (Color{0, 0, 0, 255}));
  EXPECT_EQ(sequence.width, 1920.0F);
  EXPECT_EQ(sequence.height, 1080.0F);
  EXPECT_EQ(sequence.aspect, 0);
  EXPECT_FALSE(sequence.flag);
  EXPECT_TRUE(sequence.tracks.empty());
  EXPECT_TRUE(sequence.markers.empty());
}

TEST(UiRecords, EmptyAndUnsetListsAndTextsReadTheSame) {
  const List<std::int32_t> unset;
  const List<std::int32_t> empty{std::vector<std::int32_t>{}};
  EXPECT_EQ(unset, empty);
  EXPECT_EQ(unset.begin(), unset.end());
  EXPECT_EQ(Text(), Text(""));
  EXPECT_TRUE(Text(std::string()).empty());
  EXPECT_EQ((List<std::int32_t>{1, 2}), (List<std::int32_t>{1, 2}));
  EXPECT_NE((List<std::int32_t>{1, 2}), (List<std::int32_t>{2, 1}));
}

}  // namespace
}  // namespace velmora::projection
