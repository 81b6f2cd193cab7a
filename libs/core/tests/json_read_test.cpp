#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <optional>
#include <string>

#include "velmora/core/json.hpp"

namespace velmora::core::json {
namespace {

Value p(std::string_view text) {
  auto r = parse(text);
  EXPECT_TRUE(r.has_value()) << text;
  return r ? std::move(*r) : Value();
}

// "ok <value>" or the error message, so one table covers both outcomes.
template <typename T>
std::string outcome(const Result<T>& r) {
  if (!r) return r.error().message();
  if constexpr (std::is_same_v<T, float>) {
    return "ok " + *f32_text(*r);
  } else if constexpr (std::is_same_v<T, double>) {
    return "ok " + *f64_text(*r);
  } else if constexpr (std::is_same_v<T, bool>) {
    return *r ? "ok true" : "ok false";
  } else if constexpr (std::is_same_v<T, std::int8_t> || std::is_same_v<T, std::uint8_t>) {
    return fmt::format("ok {}", static_cast<int>(*r));
  } else {
    return fmt::format("ok {}", *r);
  }
}

TEST(JsonDescribe, HowMessagesNameTheValueFound) {
  struct Case {
    const char* text;
    const char* description;
  };
  const Case cases[] = {
      {"null", "null"},
      {"true", "boolean `true`"},
      {"false", "boolean `false`"},
      {"5", "integer `5`"},
      {"-5", "integer `-5`"},
      {"-0", "integer `0`"},
      {"18446744073709551615", "integer `18446744073709551615`"},
      {"-9223372036854775808", "integer `-9223372036854775808`"},
      {"2.5", "floating point `2.5`"},
      {"1.0", "floating point `1.0`"},
      {"1e20", "floating point `1e+20`"},
      {"0.000001", "floating point `1e-6`"},
      {"29.97", "floating point `29.97`"},
      {R"("a\"b\\c\td")", R"(string "a\"b\\c\td")"},
      {R"("é")", "string \"\xC3\xA9\""},
      {"[1]", "sequence"},
      {"{}", "map"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(describe(p(c.text)), c.description);
  }
}

TEST(JsonTypedReaders, RangesAndMessages) {
  using Read = std::function<std::string(const Value&)>;
  const Read u8 = [](const Value& v) { return outcome(read_u8(v)); };
  const Read u16 = [](const Value& v) { return outcome(read_u16(v)); };
  const Read u32 = [](const Value& v) { return outcome(read_u32(v)); };
  const Read u64 = [](const Value& v) { return outcome(read_u64(v)); };
  const Read i8 = [](const Value& v) { return outcome(read_i8(v)); };
  const Read i16 = [](const Value& v) { return outcome(read_i16(v)); };
  const Read i32 = [](const Value& v) { return outcome(read_i32(v)); };
  const Read i64 = [](const Value& v) { return outcome(read_i64(v)); };
  const Read f32 = [](const Value& v) { return outcome(read_f32(v)); };
  const Read f64 = [](const Value& v) { return outcome(read_f64(v)); };
  const Read boolean = [](const Value& v) { return outcome(read_bool(v)); };
  const Read string = [](const Value& v) { return outcome(read_string(v)); };
  const Read str = [](const Value& v) { return outcome(read_str(v)); };
  struct Case {
    const Read& read;
    const char* text;
    const char* outcome;
  };
  const Case cases[] = {
      {u8, "0", "ok 0"},
      {u8, "255", "ok 255"},
      {u8, "256", "invalid value: integer `256`, expected u8"},
      {u8, "-1", "invalid value: integer `-1`, expected u8"},
      {u8, "2.5", "invalid type: floating point `2.5`, expected u8"},
      {u8, "1.0", "invalid type: floating point `1.0`, expected u8"},
      {u16, "65535", "ok 65535"},
      {u16, "65536", "invalid value: integer `65536`, expected u16"},
      {u32, "4294967295", "ok 4294967295"},
      {u32, "4294967296", "invalid value: integer `4294967296`, expected u32"},
      {u32, "2.5", "invalid type: floating point `2.5`, expected u32"},
      {u32, "1e3", "invalid type: floating point `1000.0`, expected u32"},
      {u32, R"("5")", R"(invalid type: string "5", expected u32)"},
      {u32, "null", "invalid type: null, expected u32"},
      {u32, "true", "invalid type: boolean `true`, expected u32"},
      {u32, "[]", "invalid type: sequence, expected u32"},
      {u32, "{}", "invalid type: map, expected u32"},
      {u64, "18446744073709551615", "ok 18446744073709551615"},
      {u64, "-1", "invalid value: integer `-1`, expected u64"},
      {u64, "-0", "ok 0"},
      {u64, "18446744073709551616", "invalid type: floating point `1.8446744073709552e+19`, expected u64"},
      {u64, "5.0", "invalid type: floating point `5.0`, expected u64"},
      {i8, "-128", "ok -128"},
      {i8, "128", "invalid value: integer `128`, expected i8"},
      {i16, "-32769", "invalid value: integer `-32769`, expected i16"},
      {i32, "-2147483648", "ok -2147483648"},
      {i32, "2147483647", "ok 2147483647"},
      {i32, "2147483648", "invalid value: integer `2147483648`, expected i32"},
      {i32, "-2147483649", "invalid value: integer `-2147483649`, expected i32"},
      {i32, "29.97", "invalid type: floating point `29.97`, expected i32"},
      {i64, "-9223372036854775808", "ok -9223372036854775808"},
      {i64, "9223372036854775807", "ok 9223372036854775807"},
      {i64, "9223372036854775808", "invalid value: integer `9223372036854775808`, expected i64"},
      {f32, "1", "ok 1.0"},
      {f32, "-3", "ok -3.0"},
      {f32, "0.1", "ok 0.1"},
      {f32, "-0.0", "ok -0.0"},
      {f32, "16777217", "ok 16777216.0"},
      {f32, "18446744073709551615", "ok 1.8446744e+19"},
      {f32, "3.4028235e38", "ok 3.4028235e+38"},
      {f32, "3.402823e38", "ok 3.402823e+38"},
      {f32, "1e-50", "ok 0.0"},
      {f32, "1e39", "invalid value: floating point `1e+39`, expected f32"},
      {f32, "-3.5e38", "invalid value: floating point `-3.5e+38`, expected f32"},
      {f32, R"("1")", R"(invalid type: string "1", expected f32)"},
      {f32, "null", "invalid type: null, expected f32"},
      {f64, "1e308", "ok 1e+308"},
      {f64, "7", "ok 7.0"},
      {f64, "true", "invalid type: boolean `true`, expected f64"},
      {boolean, "false", "ok false"},
      {boolean, "1", "invalid type: integer `1`, expected a boolean"},
      {boolean, R"("true")", R"(invalid type: string "true", expected a boolean)"},
      {string, R"("x")", "ok x"},
      {string, "null", "invalid type: null, expected a string"},
      {str, R"("y")", "ok y"},
      {str, "[\"y\"]", "invalid type: sequence, expected a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.read(p(c.text)), c.outcome);
  }
}

TEST(JsonTypedReaders, OptionalAndSequence) {
  auto opt = [](std::string_view text) { return read_optional(p(text), read_u32); };
  EXPECT_EQ(opt("null").value(), std::optional<std::uint32_t>{});
  EXPECT_EQ(opt("5").value(), std::optional<std::uint32_t>{5});
  EXPECT_EQ(opt("-5").error().message(), "invalid value: integer `-5`, expected u32");

  auto seq = [](std::string_view text) { return read_seq(p(text), read_i64); };
  EXPECT_EQ(seq("[3, -1, 7]").value(), (std::vector<std::int64_t>{3, -1, 7}));
  EXPECT_EQ(seq("[]").value(), std::vector<std::int64_t>{});
  EXPECT_EQ(seq("{}").error().message(), "invalid type: map, expected a sequence");
  EXPECT_EQ(seq("null").error().message(), "invalid type: null, expected a sequence");
  EXPECT_EQ(seq("[1, 2.5, \"x\"]").error().message(), "invalid type: floating point `2.5`, expected i64");

  auto nested = read_seq(p("[[1], [], [2, 3]]"), [](const Value& v) { return read_seq(v, read_u8); });
  ASSERT_TRUE(nested.has_value());
  EXPECT_EQ(nested->size(), 3U);
  EXPECT_EQ((*nested)[2], (std::vector<std::uint8_t>{2, 3}));
}

TEST(JsonTypedReaders, PairsOfKeyAndValue) {
  struct Case {
    const char* text;
    const char* outcome;
  };
  const Case cases[] = {
      {"[5, 1]", "ok 5 1"},
      {"5", "invalid type: integer `5`, expected a tuple of size 2"},
      {"{}", "invalid type: map, expected a tuple of size 2"},
      {"null", "invalid type: null, expected a tuple of size 2"},
      {"[]", "invalid length 0, expected a tuple of size 2"},
      {"[5]", "invalid length 1, expected a tuple of size 2"},
      {"[5, 1, 0]", "invalid length 3, expected fewer elements in array"},
      // Key and value are read before the surplus is noticed.
      {R"(["x", 1, 0])", R"(invalid type: string "x", expected u64)"},
      {"[-1]", "invalid value: integer `-1`, expected u64"},
      {"[5, true, 0]", "invalid type: boolean `true`, expected u64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = read_pair(p(c.text), read_u64, read_u64);
    EXPECT_EQ(r ? fmt::format("ok {} {}", r->first, r->second) : r.error().message(), c.outcome);
  }
}

constexpr std::string_view kSlotMedia[] = {"any", "video_only", "image_only", "audio_only"};

TEST(JsonEnumReader, NamesAndSingleKeyMaps) {
  struct Case {
    const char* text;
    const char* outcome;
  };
  const Case cases[] = {
      {R"("any")", "ok 0"},
      {R"("video_only")", "ok 1"},
      {R"({"video_only": null})", "ok 1"},
      {R"({"audio_only": null, "audio_only": null})", "ok 3"},
      {R"("Any")", "unknown variant `Any`, expected one of `any`, `video_only`, `image_only`, `audio_only`"},
      {R"({"Any": null})", "unknown variant `Any`, expected one of `any`, `video_only`, `image_only`, `audio_only`"},
      {R"("")", "unknown variant ``, expected one of `any`, `video_only`, `image_only`, `audio_only`"},
      {"{}", "invalid value: map, expected map with a single key"},
      {R"({"any": null, "video_only": null})", "invalid value: map, expected map with a single key"},
      {R"({"any": 1})", "invalid type: integer `1`, expected unit variant"},
      {"5", "invalid type: integer `5`, expected string or map"},
      {"null", "invalid type: null, expected string or map"},
      {R"(["any"])", "invalid type: sequence, expected string or map"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(outcome(read_enum(p(c.text), kSlotMedia)), c.outcome);
  }
  constexpr std::string_view kTwo[] = {"a", "b"};
  EXPECT_EQ(read_enum(p(R"("x")"), kTwo).error().message(), "unknown variant `x`, expected one of `a`, `b`");
  EXPECT_EQ(read_enum(p(R"("x")"), {}).error().message(), "unknown variant `x`, there are no variants");
}

TEST(JsonEnumReader, VariantsWithPayload) {
  constexpr std::string_view kGenerators[] = {"Effect", "Text", "SolidColor"};
  auto bare = read_variant(p(R"("Effect")"), kGenerators);
  ASSERT_TRUE(bare.has_value());
  EXPECT_EQ(bare->index, 0U);
  EXPECT_EQ(bare->payload, nullptr);

  const Value text = p(R"({"Text": {"content": "hi"}})");
  auto with_payload = read_variant(text, kGenerators);
  ASSERT_TRUE(with_payload.has_value());
  EXPECT_EQ(with_payload->index, 1U);
  ASSERT_NE(with_payload->payload, nullptr);
  EXPECT_EQ(with_payload->payload->find("content")->as_string(), "hi");

  EXPECT_EQ(read_variant(p(R"({"Shape": 1})"), kGenerators).error().message(),
            "unknown variant `Shape`, expected one of `Effect`, `Text`, `SolidColor`");
}

// A record shaped like the ones the project file holds: two required
// members, two with defaults.
struct Sample {
  std::uint64_t id = 0;
  std::uint32_t order = 0;
  std::optional<std::string> label;
  bool flag = false;
};

constexpr Field kSampleFields[] = {
    {"id", true},
    {"order", true},
    {"label"},
    {"flag"},
};

Result<Sample> read_sample(const Value& v, RecordRules rules = {}) {
  Sample s;
  auto r = read_record(
      v, "Sample", kSampleFields,
      [&](std::size_t field, const Value& value) -> Result<void> {
        switch (field) {
          case 0: return store(s.id, read_u64(value));
          case 1: return store(s.order, read_u32(value));
          case 2: return store(s.label, read_optional(value, read_string));
          default: return store(s.flag, read_bool(value));
        }
      },
      rules);
  if (!r) return std::unexpected(r.error());
  return s;
}

std::string sample_outcome(const Result<Sample>& r) {
  if (!r) return r.error().message();
  return fmt::format("ok {} {} {} {}", r->id, r->order, r->label.value_or("-"), r->flag);
}

TEST(JsonRecordReader, ObjectAndArrayForms) {
  struct Case {
    const char* text;
    const char* outcome;
  };
  const Case cases[] = {
      {R"({"id": 1, "order": 2})", "ok 1 2 - false"},
      {R"({"flag": true, "label": "x", "order": 2, "id": 1})", "ok 1 2 x true"},
      {R"({"id": 1, "order": 2, "label": null})", "ok 1 2 - false"},
      {R"({"id": 1, "order": 2, "notes": [1, {"deep": null}], "ID": "x"})", "ok 1 2 - false"},
      {R"({"id": 1, "id": 7, "order": 2})", "ok 7 2 - false"},
      {"{}", "missing field `id`"},
      {R"({"order": 2})", "missing field `id`"},
      {R"({"id": 1})", "missing field `order`"},
      {R"({"id": 1, "label": 5})", "invalid type: integer `5`, expected a string"},
      // Members are read in ascending key order, so "flag" fails before "id".
      {R"({"id": "x", "flag": "y"})", R"(invalid type: string "y", expected a boolean)"},
      {R"({"order": 2.5, "id": "x"})", R"(invalid type: string "x", expected u64)"},
      {R"({"id": null, "order": 1})", "invalid type: null, expected u64"},
      {R"({"id": 1, "order": 1, "flag": null})", "invalid type: null, expected a boolean"},
      {"[1, 2]", "ok 1 2 - false"},
      {R"([1, 2, "l", true])", "ok 1 2 l true"},
      {"[1]", "invalid length 1, expected struct Sample with 4 elements"},
      {"[]", "invalid length 0, expected struct Sample with 4 elements"},
      {R"([1, 2, "l", true, 5])", "invalid length 5, expected fewer elements in array"},
      {R"(["x", 2, "l", true, 5])", R"(invalid type: string "x", expected u64)"},
      {R"("x")", R"(invalid type: string "x", expected struct Sample)"},
      {"null", "invalid type: null, expected struct Sample"},
      {"3", "invalid type: integer `3`, expected struct Sample"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(sample_outcome(read_sample(p(c.text))), c.outcome);
  }
}

TEST(JsonRecordReader, RepeatedAndUnknownKeysWhereRefused) {
  const RecordRules strict{.refuse_repeated_keys = true};
  EXPECT_EQ(sample_outcome(read_sample(p(R"({"id": 1, "id": 2, "order": 1})"), strict)), "duplicate field `id`");
  // Only known members count; an unknown repeated key is skipped as usual.
  EXPECT_EQ(sample_outcome(read_sample(p(R"({"x": 1, "x": 2, "id": 1, "order": 1})"), strict)), "ok 1 1 - false");

  const RecordRules closed{.refuse_unknown_fields = true};
  EXPECT_EQ(sample_outcome(read_sample(p(R"({"id": 1, "order": 1, "zz": 0})"), closed)),
            "unknown field `zz`, expected one of `id`, `order`, `label`, `flag`");

  constexpr std::string_view kOne[] = {"page"};
  constexpr std::string_view kTwo[] = {"page", "max_width"};
  EXPECT_EQ(unknown_field("x", kOne).message(), "unknown field `x`, expected `page`");
  EXPECT_EQ(unknown_field("x", kTwo).message(), "unknown field `x`, expected `page` or `max_width`");
  EXPECT_EQ(unknown_field("x", {}).message(), "unknown field `x`, there are no fields");
}

TEST(JsonRecordReader, LegacyNameOfAMember) {
  constexpr Field kFields[] = {{"schema", true, "schema_version"}, {"id", false}};
  auto read = [&](std::string_view text) -> std::string {
    std::uint32_t schema = 0;
    auto r = read_record(p(text), "Project", kFields, [&](std::size_t field, const Value& v) -> Result<void> {
      if (field == 0) {
        auto x = read_u32(v);
        if (!x) return std::unexpected(x.error());
        schema = *x;
      }
      return {};
    });
    return r ? fmt::format("ok {}", schema) : r.error().message();
  };
  EXPECT_EQ(read(R"({"schema": 2})"), "ok 2");
  EXPECT_EQ(read(R"({"schema_version": 1})"), "ok 1");
  EXPECT_EQ(read(R"({"schema": 2, "schema_version": 1})"), "duplicate field `schema`");
  EXPECT_EQ(read(R"({"id": 1})"), "missing field `schema`");
}

TEST(JsonErrors, ContextAndPosition) {
  const std::string text = "{\n  \"id\": 1,\n  \"order\": \"two\"\n}";
  const Value v = p(text);
  auto r = read_sample(v);
  ASSERT_FALSE(r.has_value());
  Error e = r.error();
  EXPECT_EQ(e.text(), R"(invalid type: string "two", expected u32)");
  e.locate(text);
  EXPECT_EQ(e.text(), R"(invalid type: string "two", expected u32 at line 3 column 12)");
  e.with_prefix("invalid project file: ");
  EXPECT_EQ(e.text(), R"(invalid project file: invalid type: string "two", expected u32 at line 3 column 12)");

  auto missing = read_sample(p("[\n  {\"id\": 1}\n]").as_array()[0]);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(Error(missing.error()).locate("[\n  {\"id\": 1}\n]").text(), "missing field `order` at line 2 column 3");

  EXPECT_EQ(invalid_length(3, "fewer elements in array").message(),
            "invalid length 3, expected fewer elements in array");
  EXPECT_EQ(invalid_value_described("map", "map with a single key").message(),
            "invalid value: map, expected map with a single key");
  EXPECT_EQ(Error(missing_field("rate")).with_prefix("invalid schema: ").text(),
            "invalid schema: missing field `rate`");
}

}  // namespace
}  // namespace velmora::core::json

namespace velmora::core::json {
namespace {

TEST(JsonRecordReader, RecordsWithManyFields) {
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) names.push_back(fmt::format("f{}", i));
  std::vector<Field> fields;
  for (const std::string& n : names) fields.push_back({n, n == "f299"});
  std::size_t visited = 0;
  auto visit = [&](std::size_t, const Value&) -> Result<void> {
    ++visited;
    return {};
  };
  auto r = read_record(p(R"({"f0": 1, "f250": 2})"), "Wide", fields, visit);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "missing field `f299`");
  EXPECT_EQ(visited, 2U);
  EXPECT_TRUE(read_record(p(R"({"f299": 1, "f280": 1})"), "Wide", fields, visit).has_value());
  EXPECT_EQ(
      read_record(p(R"({"f299": 1, "f280": 1, "f280": 2})"), "Wide", fields, visit, {.refuse_repeated_keys = true})
          .error()
          .message(),
      "duplicate field `f280`");
}

}  // namespace
}  // namespace velmora::core::json
