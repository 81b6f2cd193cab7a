#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "json/param_json_test_support.hpp"
#include "json_forms.hpp"

namespace velmora::models {
namespace {

namespace json = core::json;
using core::Rational;
using core::RationalTime;
using core::TimeRange;

using json_test::parse;

std::string written_by(const std::function<void(json::Writer&)>& write) {
  std::string out;
  json::Writer w(out);
  write(w);
  EXPECT_TRUE(w.status().has_value());
  return out;
}

// Test-only id types, so that counter values do not depend on other tests.
struct CounterIdTag {
  static constexpr std::string_view name = "CounterId";
};
struct TopIdTag {
  static constexpr std::string_view name = "TopId";
};
struct RefusedIdTag {
  static constexpr std::string_view name = "RefusedId";
};
using CounterId = Id<CounterIdTag>;
using TopId = Id<TopIdTag>;
using RefusedId = Id<RefusedIdTag>;

// ---- Time values ----

TEST(TimeJson, WritesEveryKeyInOrderOneMemberPerLine) {
  EXPECT_EQ(written_by([](json::Writer& w) { write_rational(w, {30, 1}); }), "{\n  \"num\": 30,\n  \"den\": 1\n}");
  EXPECT_EQ(written_by([](json::Writer& w) {
              write_rational_time(w, {-48, {24000, 1001}});
            }),
            "{\n  \"value\": -48,\n  \"rate\": {\n    \"num\": 24000,\n    \"den\": 1001\n  }\n}");
  EXPECT_EQ(written_by([](json::Writer& w) {
              write_time_range(w, {{0, {30, 1}}, {90, {30, 1}}});
            }),
            "{\n"
            "  \"start\": {\n    \"value\": 0,\n    \"rate\": {\n      \"num\": 30,\n      \"den\": 1\n    }\n  },\n"
            "  \"duration\": {\n    \"value\": 90,\n    \"rate\": {\n      \"num\": 30,\n      \"den\": 1\n    }\n  }\n"
            "}");
  EXPECT_EQ(written_by([](json::Writer& w) { write_optional_rational_time(w, std::nullopt); }), "null");
}

TEST(TimeJson, ExtremeValuesRoundTrip) {
  constexpr auto i32min = std::numeric_limits<std::int32_t>::min();
  constexpr auto i32max = std::numeric_limits<std::int32_t>::max();
  constexpr auto i64min = std::numeric_limits<std::int64_t>::min();
  constexpr auto i64max = std::numeric_limits<std::int64_t>::max();
  const std::vector<TimeRange> ranges = {
      {{0, {30, 1}}, {1, {30, 1}}},
      {{i64min, {i32min, i32max}}, {i64max, {0, 0}}},
      {{-1, {-1, -1}}, {7, {48000, 1}}},
  };
  for (const TimeRange& r : ranges) {
    const std::string text = written_by([&](json::Writer& w) { write_time_range(w, r); });
    auto back = read_time_range(parse(text));
    ASSERT_TRUE(back.has_value()) << text << ": " << back.error().message();
    EXPECT_EQ(*back, r) << text;
  }
}

struct RationalCase {
  std::string_view text;
  std::optional<Rational> value;
  std::string_view message;
};

TEST(TimeJson, RationalReadingTable) {
  const RationalCase cases[] = {
      {R"({"num": 30, "den": 1})", Rational{30, 1}, ""},
      {R"([30, 1])", Rational{30, 1}, ""},
      {R"({"den": 1001, "num": 30000})", Rational{30000, 1001}, ""},
      {R"({"num": 24, "num": 30, "den": 1})", Rational{30, 1}, ""},
      // Read as it stands; the time arithmetic refuses such rates where used.
      {R"({"num": 24, "den": 0})", Rational{24, 0}, ""},
      {R"({"num": -2147483648, "den": -1})", Rational{std::numeric_limits<std::int32_t>::min(), -1}, ""},
      {R"({"num": 29.97, "den": 1})", std::nullopt, "invalid type: floating point `29.97`, expected i32"},
      {R"({"num": 30, "den": 1.0})", std::nullopt, "invalid type: floating point `1.0`, expected i32"},
      {R"({"num": 2147483648, "den": 1})", std::nullopt, "invalid value: integer `2147483648`, expected i32"},
      {R"({"num": null, "den": 1})", std::nullopt, "invalid type: null, expected i32"},
      {R"({"num": 30})", std::nullopt, "missing field `den`"},
      {R"({})", std::nullopt, "missing field `num`"},
      {R"("30/1")", std::nullopt, "invalid type: string \"30/1\", expected struct Rational"},
      {R"(30)", std::nullopt, "invalid type: integer `30`, expected struct Rational"},
      {R"([30])", std::nullopt, "invalid length 1, expected struct Rational with 2 elements"},
      {R"([30, 1, 2])", std::nullopt, "invalid length 3, expected fewer elements in array"},
      // The member with the smaller name is reported first.
      {R"({"num": "a", "den": "b"})", std::nullopt, "invalid type: string \"b\", expected i32"},
  };
  for (const RationalCase& c : cases) {
    auto r = read_rational(parse(c.text));
    if (c.value) {
      ASSERT_TRUE(r.has_value()) << c.text << ": " << r.error().message();
      EXPECT_EQ(*r, *c.value) << c.text;
    } else {
      ASSERT_FALSE(r.has_value()) << c.text;
      EXPECT_EQ(r.error().message(), c.message) << c.text;
    }
  }
}

TEST(TimeJson, RationalTimeAndRangeReading) {
  auto t = read_rational_time(parse(R"([10, [24, 1]])"));
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(*t, (RationalTime{10, {24, 1}}));

  auto extra = read_rational_time(parse(R"({"value": 10, "rate": {"num": 24, "den": 1}, "note": [1, {}]})"));
  ASSERT_TRUE(extra.has_value());
  EXPECT_EQ(*extra, (RationalTime{10, {24, 1}}));

  // Differing rates are the time arithmetic's business, not the reader's.
  auto mixed =
      read_time_range(parse(R"({"start": {"value": 5, "rate": {"num": 30, "den": 1}}, "duration": [7, [25, 1]]})"));
  ASSERT_TRUE(mixed.has_value());
  EXPECT_EQ(*mixed, (TimeRange{{5, {30, 1}}, {7, {25, 1}}}));

  const std::pair<std::string_view, std::string_view> refusals[] = {
      {R"({"value": 10})", "missing field `rate`"},
      {R"([10])", "invalid length 1, expected struct RationalTime with 2 elements"},
      {R"({"value": 1e3, "rate": [1, 1]})", "invalid type: floating point `1000.0`, expected i64"},
      {R"({"value": 9223372036854775808, "rate": [1, 1]})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"value": 1, "rate": "30"})", "invalid type: string \"30\", expected struct Rational"},
      {R"({"value": 1, "rate": [30]})", "invalid length 1, expected struct Rational with 2 elements"},
  };
  for (const auto& [text, message] : refusals) {
    auto r = read_rational_time(parse(text));
    ASSERT_FALSE(r.has_value()) << text;
    EXPECT_EQ(r.error().message(), message) << text;
  }

  auto bad_range = read_time_range(parse(R"({"start": [0, [1, 1]], "duration": 5})"));
  ASSERT_FALSE(bad_range.has_value());
  EXPECT_EQ(bad_range.error().message(), "invalid type: integer `5`, expected struct RationalTime");
  auto half_range = read_time_range(parse(R"({"duration": [0, [1, 1]]})"));
  ASSERT_FALSE(half_range.has_value());
  EXPECT_EQ(half_range.error().message(), "missing field `start`");
}

TEST(TimeJson, OptionalTimeReadsNullAsAbsent) {
  auto none = read_optional_rational_time(parse("null"));
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->has_value());
  auto some = read_optional_rational_time(parse(R"({"value": 3, "rate": [30, 1]})"));
  ASSERT_TRUE(some.has_value());
  EXPECT_EQ(*some, (RationalTime{3, {30, 1}}));
  auto bad = read_optional_rational_time(parse("3"));
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().message(), "invalid type: integer `3`, expected struct RationalTime");
}

TEST(TimeJson, ErrorsPointAtTheValueAtFault) {
  const std::string_view text = "{\n  \"value\": 1,\n  \"rate\": {\"num\": 2.5, \"den\": 1}\n}";
  auto r = read_rational_time(parse(text));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(json::Error(r.error()).locate(text).text(),
            "invalid type: floating point `2.5`, expected i32 at line 3 column 19");
}

TEST(TimeJson, HostileRatesReadWithoutHarmAndStayUnusable) {
  // A loaded document may carry any rate; the arithmetic that uses one must
  // not divide by it. Zero and negative parts read, and resampling through
  // them gives 0 instead of crashing.
  for (std::string_view text : {R"([0, 0])", R"([-2147483648, -1])", R"([2147483647, 0])", R"([0, -2147483648])"}) {
    auto rate = read_rational(parse(text));
    ASSERT_TRUE(rate.has_value()) << text;
    EXPECT_FALSE(rate->is_valid_rate()) << text;
    EXPECT_EQ(core::resample({std::numeric_limits<std::int64_t>::max(), *rate}, {30, 1}).value, 0) << text;
    EXPECT_EQ(core::resample({5, {30, 1}}, *rate).value, 0) << text;
  }
}

// ---- Identifiers ----

TEST(IdJson, ReadingRaisesTheCounterPastTheIdAndNeverLowersIt) {
  const std::uint64_t base = CounterId::counter().load();
  auto high = read_id<CounterId>(json::Value(base + 40));
  ASSERT_TRUE(high.has_value());
  EXPECT_EQ(high->value(), base + 40);
  EXPECT_EQ(CounterId::counter().load(), base + 41);

  auto low = read_id<CounterId>(json::Value(std::uint64_t{3}));
  ASSERT_TRUE(low.has_value());
  EXPECT_EQ(low->value(), 3U);
  EXPECT_EQ(CounterId::counter().load(), base + 41);
  EXPECT_EQ(CounterId::next().value().value(), base + 41);
}

TEST(IdJson, LargestIdSaturatesTheCounter) {
  constexpr auto top = std::numeric_limits<std::uint64_t>::max();
  auto id = read_id<TopId>(parse("18446744073709551615"));
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(id->value(), top);
  EXPECT_EQ(TopId::counter().load(), top);
  EXPECT_EQ(written_by([](json::Writer& w) { write_id(w, TopId(top)); }), "18446744073709551615");
}

TEST(IdJson, RefusalsLeaveTheCounterAlone) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"\"5\"", "invalid type: string \"5\", expected u64"},
      {"-1", "invalid value: integer `-1`, expected u64"},
      {"5.0", "invalid type: floating point `5.0`, expected u64"},
      {"1e3", "invalid type: floating point `1000.0`, expected u64"},
      {"null", "invalid type: null, expected u64"},
      {"true", "invalid type: boolean `true`, expected u64"},
      {"[5]", "invalid type: sequence, expected u64"},
      {"{\"id\": 5}", "invalid type: map, expected u64"},
  };
  const std::uint64_t before = RefusedId::counter().load();
  for (const auto& [text, message] : cases) {
    auto r = read_id<RefusedId>(parse(text));
    ASSERT_FALSE(r.has_value()) << text;
    EXPECT_EQ(r.error().message(), message) << text;
  }
  EXPECT_EQ(RefusedId::counter().load(), before);
}

// ---- Sorted maps ----

using ClipIndex = std::unordered_map<ClipId, TrackId>;
using ScalarParams = std::map<std::string, float>;

void write_track(json::Writer& w, TrackId t) { write_id(w, t); }
void write_f32(json::Writer& w, float f) { w.f32_value(f); }

json::Result<ClipIndex> read_clip_index(const json::Value& v) {
  return sorted_map::deserialize<ClipIndex>(v, read_id<TrackId>);
}
json::Result<ScalarParams> read_params(const json::Value& v) {
  return sorted_map::deserialize<ScalarParams>(v, json::read_f32);
}

TEST(SortedMapJson, WritesPairsSortedNumericallyInTheDocumentLayout) {
  const ClipIndex index = {{ClipId(10), TrackId(1)}, {ClipId(2), TrackId(1)}};
  EXPECT_EQ(written_by([&](json::Writer& w) {
              w.begin_object();
              w.key("clip_index");
              sorted_map::serialize(w, index, write_track);
              w.end_object();
            }),
            "{\n  \"clip_index\": [\n    [\n      2,\n      1\n    ],\n    [\n      10,\n      1\n    ]\n  ]\n}");

  const ClipIndex many = {{ClipId(std::numeric_limits<std::uint64_t>::max()), TrackId(4)},
                          {ClipId(10), TrackId(1)},
                          {ClipId(9), TrackId(3)},
                          {ClipId(2), TrackId(2)}};
  json::Value tree = parse(written_by([&](json::Writer& w) { sorted_map::serialize(w, many, write_track); }));
  EXPECT_EQ(tree, parse("[[2, 2], [9, 3], [10, 1], [18446744073709551615, 4]]"));
}

TEST(SortedMapJson, NameKeysSortByUnsignedBytes) {
  const std::unordered_map<std::string, float> params = {
      {"b", 1.0F}, {"B", 2.0F}, {"ab", 3.0F}, {"a", 4.0F}, {"\xC3\xA9", 5.0F}};
  const json::Value tree = parse(written_by([&](json::Writer& w) { sorted_map::serialize(w, params, write_f32); }));
  EXPECT_EQ(tree, parse(R"([["B", 2.0], ["a", 4.0], ["ab", 3.0], ["b", 1.0], ["é", 5.0]])"));
}

TEST(SortedMapJson, EmptyMapsAndRoundTrips) {
  EXPECT_EQ(written_by([](json::Writer& w) { sorted_map::serialize(w, ClipIndex{}, write_track); }), "[]");
  auto empty = read_clip_index(parse("[]"));
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());

  // Pairs in any order come back sorted, and a second write is identical.
  auto read = read_params(parse(R"([["zoom", 0.5], ["Amount", 1], ["a", -0.25]])"));
  ASSERT_TRUE(read.has_value());
  const std::string first = written_by([&](json::Writer& w) { sorted_map::serialize(w, *read, write_f32); });
  auto again = read_params(parse(first));
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, *read);
  EXPECT_EQ(written_by([&](json::Writer& w) { sorted_map::serialize(w, *again, write_f32); }), first);
  EXPECT_EQ(parse(first), parse(R"([["Amount", 1.0], ["a", -0.25], ["zoom", 0.5]])"));
}

TEST(SortedMapJson, LaterPairWinsAndCountersRise) {
  const std::uint64_t clip_base = ClipId::counter().load();
  const std::uint64_t track_base = TrackId::counter().load();
  const std::string text = fmt::format("[[{0}, 1], [3, 1], [{0}, {1}]]", clip_base + 5, track_base + 8);
  auto index = read_clip_index(parse(text));
  ASSERT_TRUE(index.has_value());
  EXPECT_EQ(*index, (ClipIndex{{ClipId(clip_base + 5), TrackId(track_base + 8)}, {ClipId(3), TrackId(1)}}));
  // Keys and values both raise their own counters.
  EXPECT_EQ(ClipId::counter().load(), clip_base + 6);
  EXPECT_EQ(TrackId::counter().load(), track_base + 9);
}

struct MapRefusal {
  std::string_view text;
  std::string_view message;
  bool names = false;  // read as a parameter table rather than a clip index
};

TEST(SortedMapJson, RefusalTable) {
  const MapRefusal cases[] = {
      {"{}", "invalid type: map, expected a sequence"},
      {"null", "invalid type: null, expected a sequence"},
      {"[5]", "invalid type: integer `5`, expected a tuple of size 2"},
      {"[[]]", "invalid length 0, expected a tuple of size 2"},
      {"[[5]]", "invalid length 1, expected a tuple of size 2"},
      {"[[5, 1, 0]]", "invalid length 3, expected fewer elements in array"},
      // A bad key is reported before the surplus.
      {"[[-1, 1, 0]]", "invalid value: integer `-1`, expected u64"},
      {"[[1, 2], [3, \"x\"]]", "invalid type: string \"x\", expected u64"},
      {"[[\"1\", 2]]", "invalid type: string \"1\", expected u64"},
      {"[[1, 0.5]]", "invalid type: integer `1`, expected a string", true},
      {"[[\"a\", \"b\"]]", "invalid type: string \"b\", expected f32", true},
      {"[[\"a\", 1e300]]", "invalid value: floating point `1e+300`, expected f32", true},
      {"[{\"a\": 1}]", "invalid type: map, expected a tuple of size 2", true},
  };
  for (const MapRefusal& c : cases) {
    const json::Value v = parse(c.text);
    if (c.names) {
      auto r = read_params(v);
      ASSERT_FALSE(r.has_value()) << c.text;
      EXPECT_EQ(r.error().message(), c.message) << c.text;
    } else {
      auto r = read_clip_index(v);
      ASSERT_FALSE(r.has_value()) << c.text;
      EXPECT_EQ(r.error().message(), c.message) << c.text;
    }
  }
}

}  // namespace
}  // namespace velmora::models
