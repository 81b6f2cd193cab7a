#include "json/content_json.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "json/param_json_test_support.hpp"

namespace velmora::models {
namespace {

namespace json = core::json;
using json_test::parse;

const core::TimeRange kRange{{48, {24, 1}}, {-12, {30000, 1001}}};

std::string pretty_source(const ClipSource& c) {
  return json_test::write_text(c, write_clip_source, json::Layout::Pretty);
}

TEST(ContentJson, MediaAndGeneratedContentRoundTrip) {
  Generator::Text text{"Title", TextStyle{}};
  text.style.shadow = TextShadow{Param<Rgba>::constant({}), Param<float>::constant(0.5F), Param<float>::constant(3)};
  const std::vector<ClipSource> contents{
      ClipSource::Media{MediaId(3), kRange},
      ClipSource::Media{MediaId(std::uint64_t{1} << 40), core::TimeRange{}},
      ClipSource::Generated{text},
      ClipSource::Generated{Generator::Shape{Shape::heart()}},
      ClipSource::Generated{Generator::Sticker{"star"}},
      ClipSource::Generated{Generator::Effect{}},
  };
  for (const ClipSource& c : contents) {
    SCOPED_TRACE(pretty_source(c));
    json_test::expect_round_trip(c, read_clip_source, write_clip_source);
  }
}

TEST(ContentJson, WritesThePrettyLayout) {
  EXPECT_EQ(pretty_source(ClipSource::Media{MediaId(5), {{0, {30, 1}}, {90, {30, 1}}}}),
            "{\n"
            "  \"Media\": {\n"
            "    \"media\": 5,\n"
            "    \"source\": {\n"
            "      \"start\": {\n"
            "        \"value\": 0,\n"
            "        \"rate\": {\n          \"num\": 30,\n          \"den\": 1\n        }\n"
            "      },\n"
            "      \"duration\": {\n"
            "        \"value\": 90,\n"
            "        \"rate\": {\n          \"num\": 30,\n          \"den\": 1\n        }\n"
            "      }\n"
            "    }\n"
            "  }\n"
            "}");
  EXPECT_EQ(pretty_source(ClipSource::Generated{Generator::Filter{}}), "{\n  \"Generated\": \"Filter\"\n}");
  EXPECT_EQ(pretty_source(ClipSource::Generated{Generator::Sticker{}}),
            "{\n  \"Generated\": {\n    \"Sticker\": {\n      \"asset\": \"\"\n    }\n  }\n}");
}

TEST(ContentJson, ReadsTheGeneratorsShortForms) {
  const struct {
    std::string_view text;
    Generator expected;
  } cases[] = {
      {R"({"Generated": "Effect"})", Generator::Effect{}},
      {R"({"Generated": {"Effect": null}})", Generator::Effect{}},
      {R"({"Generated": "Sticker"})", Generator::Sticker{}},
      {R"({"Generated": {"Shape": {"shape": "Rectangle", "stroke": null}}})", Generator::Shape{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = read_clip_source(parse(c.text));
    ASSERT_TRUE(r.has_value()) << r.error().message();
    ASSERT_NE(r->generator(), nullptr);
    EXPECT_EQ(*r->generator(), c.expected);
  }
  auto r = read_clip_source(parse(R"({"Media": {"source": {"start": {"value": 48, "rate": {"num": 24, "den": 1}},
      "duration": {"value": -12, "rate": {"num": 30000, "den": 1001}}}, "media": 3, "note": [1]}})"));
  ASSERT_TRUE(r.has_value()) << r.error().message();
  EXPECT_EQ(*r, ClipSource(ClipSource::Media{MediaId(3), kRange}));
}

TEST(ContentJson, ReadingMediaRaisesItsCounterEvenWhenTheReadFails) {
  // Far above any id the other tests take, so the counter's place is known.
  auto r = read_clip_source(parse(R"({"Media": {"media": 900000000005, "source": {}}})"));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "missing field `start`");
  EXPECT_GE(MediaId::counter().load(), 900000000006U);
  auto next = MediaId::next();
  ASSERT_TRUE(next.has_value());
  EXPECT_GT(next->value(), 900000000005U);
}

TEST(ContentJson, RefusesWithItsMessages) {
  constexpr std::string_view kRangeText =
      R"({"start": {"value": 0, "rate": {"num": 30, "den": 1}}, "duration": {"value": 1, "rate": {"num": 30, "den": 1}}})";
  const std::string media_without_id = fmt::format(R"({{"Media": {{"source": {}}}}})", kRangeText);
  const struct {
    std::string text;
    std::string_view message;
  } cases[] = {
      {R"("Media")", "invalid type: unit variant, expected struct variant ClipSource::Media"},
      {R"("Generated")", "invalid type: unit variant, expected newtype variant ClipSource::Generated"},
      {R"("Text")", "unknown variant `Text`, expected one of `Media`, `Generated`"},
      {R"({"Clip": {}})", "unknown variant `Clip`, expected one of `Media`, `Generated`"},
      {R"({})", "invalid value: map, expected map with a single key"},
      {R"({"Media": {}, "Generated": "Effect"})", "invalid value: map, expected map with a single key"},
      {R"(7)", "invalid type: integer `7`, expected string or map"},
      {R"(null)", "invalid type: null, expected string or map"},
      {R"({"Media": 5})", "invalid type: integer `5`, expected struct variant ClipSource::Media"},
      {R"({"Media": null})", "invalid type: null, expected struct variant ClipSource::Media"},
      {R"({"Media": [1, {}]})", "invalid type: sequence, expected struct variant ClipSource::Media"},
      {media_without_id, "missing field `media`"},
      {R"({"Media": {}})", "missing field `media`"},
      {R"({"Media": {"media": 1}})", "missing field `source`"},
      {R"({"Media": {"media": -1}})", "invalid value: integer `-1`, expected u64"},
      {R"({"Media": {"media": "1"}})", "invalid type: string \"1\", expected u64"},
      {R"({"Media": {"media": 1, "source": null}})", "invalid type: null, expected struct TimeRange"},
      {R"({"Generated": null})", "invalid type: null, expected a Generator variant (bare string or single-key map)"},
      {R"({"Generated": 3})",
       "invalid type: integer `3`, expected a Generator variant (bare string or single-key map)"},
      {R"({"Generated": "Text"})",
       "unknown variant `Text`, expected one of `Text`, `SolidColor`, `Shape`, `Sticker`, `Lottie`, `Effect`, "
       "`Filter`, `Adjustment`"},
      {R"({"Generated": {"Effect": {}}})", "invalid type: map, expected unit"},
      {R"({"Generated": {"Text": {}}})", "missing field `content`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = read_clip_source(parse(c.text));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), c.message);
  }
}

// Every one-byte change of a rich document either fails to parse, fails to
// read with a message, or reads to content that writes and reads back equal.
TEST(ContentJson, DamagedDocumentsNeverCrashTheReader) {
  Generator::Text text{"Hi", TextStyle{}};
  text.style.stroke = TextStroke{Param<Rgba>::constant({}), Param<float>::constant(2)};
  text.style.size = Param<float>::keyframed({Keyframe<float>{0, 40, Easing::bezier(0.1F, 0, 0.2F, 1), std::nullopt}});
  Generator::Shape shape{Shape::path({{{{0, 0}, {1, 1}, {2, 2}}}, true})};
  shape.stroke = ShapeStroke{Param<Rgba>::constant({}), Param<float>::constant(1)};
  for (const ClipSource& content : {ClipSource(ClipSource::Generated{text}), ClipSource(ClipSource::Generated{shape}),
                                    ClipSource(ClipSource::Media{MediaId(2), kRange})}) {
    const std::string original = json_test::write_text(content, write_clip_source);
    for (std::size_t i = 0; i < original.size(); ++i) {
      for (char c : std::string_view("0-9e\"[]{},:n")) {
        std::string damaged = original;
        damaged[i] = c;
        auto tree = json::parse(damaged);
        if (!tree) continue;
        auto read = read_clip_source(*tree);
        if (!read) {
          EXPECT_FALSE(read.error().message().empty()) << damaged;
          continue;
        }
        const std::string again = json_test::write_text(*read, write_clip_source);
        auto reread = read_clip_source(parse(again));
        ASSERT_TRUE(reread.has_value()) << damaged << "\n" << again;
        EXPECT_TRUE(*reread == *read) << damaged;
      }
    }
  }
}

TEST(ContentJson, ANonFiniteNumberFailsTheWrite) {
  Generator::Shape s;
  s.height = Param<float>::constant(std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(pretty_source(ClipSource::Generated{s}).starts_with("write failed: cannot write the non-finite"));
}

}  // namespace
}  // namespace velmora::models
