#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "velmora/core/json.hpp"

namespace velmora::core::json {
namespace {

Value parse_ok(std::string_view text) {
  auto r = parse(text);
  EXPECT_TRUE(r.has_value()) << text << ": " << (r ? "" : r.error().text());
  return r ? std::move(*r) : Value();
}

TEST(JsonParse, IntegersAndFloatsAreTellApartByHowTheyAreWritten) {
  struct Case {
    const char* text;
    Kind kind;
    std::optional<std::uint64_t> u64;
    std::optional<std::int64_t> i64;
    double f64;
  };
  constexpr auto kU64Max = std::numeric_limits<std::uint64_t>::max();
  constexpr auto kI64Min = std::numeric_limits<std::int64_t>::min();
  constexpr auto kI64Max = std::numeric_limits<std::int64_t>::max();
  const Case cases[] = {
      {"0", Kind::Integer, 0, 0, 0.0},
      {"-0", Kind::Integer, 0, 0, 0.0},
      {"42", Kind::Integer, 42, 42, 42.0},
      {"-42", Kind::Integer, std::nullopt, -42, -42.0},
      {"18446744073709551615", Kind::Integer, kU64Max, std::nullopt, 18446744073709551615.0},
      {"9223372036854775807", Kind::Integer, 9223372036854775807ULL, kI64Max, 9223372036854775807.0},
      {"9223372036854775808", Kind::Integer, 9223372036854775808ULL, std::nullopt, 9223372036854775808.0},
      {"-9223372036854775808", Kind::Integer, std::nullopt, kI64Min, -9223372036854775808.0},
      // Beyond both integer ranges a number can only be held as a float.
      {"18446744073709551616", Kind::Float, std::nullopt, std::nullopt, 18446744073709551616.0},
      {"-9223372036854775809", Kind::Float, std::nullopt, std::nullopt, -9223372036854775809.0},
      {"1.0", Kind::Float, std::nullopt, std::nullopt, 1.0},
      {"1e2", Kind::Float, std::nullopt, std::nullopt, 100.0},
      {"1E2", Kind::Float, std::nullopt, std::nullopt, 100.0},
      {"1e+2", Kind::Float, std::nullopt, std::nullopt, 100.0},
      {"25e-1", Kind::Float, std::nullopt, std::nullopt, 2.5},
      {"-0.0", Kind::Float, std::nullopt, std::nullopt, -0.0},
      {"0.1", Kind::Float, std::nullopt, std::nullopt, 0.1},
      {"1.7976931348623157e308", Kind::Float, std::nullopt, std::nullopt, std::numeric_limits<double>::max()},
      {"4.9406564584124654e-324", Kind::Float, std::nullopt, std::nullopt, std::numeric_limits<double>::denorm_min()},
      // Too small for a double: reads as zero of the same sign.
      {"1e-400", Kind::Float, std::nullopt, std::nullopt, 0.0},
      {"-1e-400", Kind::Float, std::nullopt, std::nullopt, -0.0},
      {"0.0000e-99999999999", Kind::Float, std::nullopt, std::nullopt, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Value v = parse_ok(c.text);
    EXPECT_EQ(v.kind(), c.kind);
    EXPECT_EQ(v.as_u64(), c.u64);
    EXPECT_EQ(v.as_i64(), c.i64);
    ASSERT_TRUE(v.as_f64().has_value());
    EXPECT_EQ(*v.as_f64(), c.f64);
    EXPECT_EQ(std::signbit(*v.as_f64()), std::signbit(c.f64));
  }
}

TEST(JsonParse, StringEscapesDecode) {
  struct Case {
    const char* text;
    std::string decoded;
  };
  const Case cases[] = {
      {R"("plain")", "plain"},
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u0041\u00e9\u20AC")", "A\xC3\xA9\xE2\x82\xAC"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("\uDBFF\uDFFF")", "\xF4\x8F\xBF\xBF"},
      {R"("a\u0000b")", std::string("a\0b", 3)},
      {"\"\xC3\xA9\xF0\x9F\x98\x80\x7F\"", "\xC3\xA9\xF0\x9F\x98\x80\x7F"},
      {R"("")", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Value v = parse_ok(c.text);
    ASSERT_TRUE(v.is_string());
    EXPECT_EQ(v.as_string(), c.decoded);
  }
}

TEST(JsonParse, RefusesWithMessageLineAndColumn) {
  struct Case {
    std::string text;
    const char* message;
    std::uint32_t line;
    std::uint32_t column;
  };
  const Case cases[] = {
      {"", "EOF while parsing a value", 1, 0},
      {"   ", "EOF while parsing a value", 1, 3},
      // Numbers.
      {"01", "invalid number", 1, 2},
      {"-01", "invalid number", 1, 3},
      {"+1", "expected value", 1, 1},
      {".5", "expected value", 1, 1},
      {"1.", "EOF while parsing a value", 1, 2},
      {"1.e5", "invalid number", 1, 3},
      {"[1.]", "invalid number", 1, 4},
      {"1e", "EOF while parsing a value", 1, 2},
      {"1e+", "EOF while parsing a value", 1, 3},
      {"1ex", "invalid number", 1, 3},
      {"-", "EOF while parsing a value", 1, 1},
      {"-a", "invalid number", 1, 2},
      {"NaN", "expected value", 1, 1},
      {"Infinity", "expected value", 1, 1},
      {"-Infinity", "invalid number", 1, 2},
      {"[1, 1e400]", "number out of range", 1, 5},
      {"-1e400", "number out of range", 1, 1},
      {"0x10", "trailing characters", 1, 2},
      // Literals.
      {"tru", "EOF while parsing a value", 1, 3},
      {"trux", "expected ident", 1, 4},
      {"True", "expected value", 1, 1},
      {"nul", "EOF while parsing a value", 1, 3},
      {"[undefined]", "expected value", 1, 2},
      // Structure.
      {"[1,]", "trailing comma", 1, 4},
      {R"({"a":1,})", "trailing comma", 1, 8},
      {"[1 2]", "expected `,` or `]`", 1, 4},
      {R"({"a" 1})", "expected `:`", 1, 6},
      {R"({"a":1 "b":2})", "expected `,` or `}`", 1, 8},
      {"{1:2}", "key must be a string", 1, 2},
      {"{'a':2}", "key must be a string", 1, 2},
      {"[", "EOF while parsing a list", 1, 1},
      {"[1,", "EOF while parsing a value", 1, 3},
      {"{", "EOF while parsing an object", 1, 1},
      {R"({"a")", "EOF while parsing an object", 1, 4},
      {R"({"a":)", "EOF while parsing a value", 1, 5},
      {"1 2", "trailing characters", 1, 3},
      {"{}x", "trailing characters", 1, 3},
      {"{}\n{}", "trailing characters", 2, 1},
      {"[1]\n\n  ]", "trailing characters", 3, 3},
      {"{\n  \"a\": tru\n}", "expected ident", 2, 11},
      {"// note\n1", "expected value", 1, 1},
      {"\xEF\xBB\xBF{}", "expected value", 1, 1},
      {"\f1", "expected value", 1, 1},
      // Strings.
      {R"("abc)", "EOF while parsing a string", 1, 4},
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string", 1, 3},
      {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string", 1, 3},
      {R"("\x")", "invalid escape", 1, 3},
      {R"("\U0041")", "invalid escape", 1, 3},
      {R"("\u12G4")", "invalid escape", 1, 6},
      {R"("\u12)", "EOF while parsing a string", 1, 5},
      {R"("\ud800")", "lone leading surrogate in hex escape", 1, 2},
      {R"("\ud800\u0041")", "lone leading surrogate in hex escape", 1, 2},
      {R"("\ud800x")", "lone leading surrogate in hex escape", 1, 2},
      {R"("\udc00")", "lone trailing surrogate in hex escape", 1, 2},
      {"\"\xC3\"", "invalid UTF-8 in string", 1, 2},
      {"\"\xC0\xAF\"", "invalid UTF-8 in string", 1, 2},
      {"\"\xE0\x80\xAF\"", "invalid UTF-8 in string", 1, 2},
      {"\"\xED\xA0\x80\"", "invalid UTF-8 in string", 1, 2},
      {"\"\xF4\x90\x80\x80\"", "invalid UTF-8 in string", 1, 2},
      {"\"ab\x80\"", "invalid UTF-8 in string", 1, 4},
      {"\"\xFF\"", "invalid UTF-8 in string", 1, 2},
      {"\"\xF0\x9F\x98\"", "invalid UTF-8 in string", 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = parse(c.text);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), c.message);
    EXPECT_EQ(r.error().line(), c.line);
    EXPECT_EQ(r.error().column(), c.column);
  }
}

TEST(JsonParse, ErrorTextEndsWithThePosition) {
  auto r = parse("{\n  \"a\": [1,]\n}");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().text(), "trailing comma at line 2 column 11");
  EXPECT_EQ(fmt::format("{}", r.error()), "trailing comma at line 2 column 11");
}

TEST(JsonParse, NestingLimit) {
  auto nested_arrays = [](int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
  };
  auto nested_objects = [](int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += R"({"a":)";
    s += "1";
    s += std::string(static_cast<std::size_t>(depth), '}');
    return s;
  };
  EXPECT_TRUE(parse(nested_arrays(128)).has_value());
  EXPECT_TRUE(parse(nested_objects(128)).has_value());

  auto deep = parse(nested_arrays(129));
  ASSERT_FALSE(deep.has_value());
  EXPECT_EQ(deep.error().text(), "recursion limit exceeded at line 1 column 129");
  auto deep_objects = parse(nested_objects(129));
  ASSERT_FALSE(deep_objects.has_value());
  EXPECT_EQ(deep_objects.error().message(), "recursion limit exceeded");

  // Siblings do not add up: only nesting counts.
  std::string wide = "[";
  for (int i = 0; i < 300; ++i) {
    if (i > 0) wide += ',';
    wide += nested_arrays(127);
  }
  wide += "]";
  EXPECT_TRUE(parse(wide).has_value());

  // Readers with a lower limit.
  EXPECT_TRUE(parse(nested_arrays(127), {.max_depth = 127}).has_value());
  EXPECT_FALSE(parse(nested_arrays(128), {.max_depth = 127}).has_value());
}

TEST(JsonParse, WhiteSpaceAroundAndBetweenTokens) {
  const Value v = parse_ok(" \t\r\n{ \"a\" :\r\n[ 1 ,\t2 ] , \"b\":{ } }\n\n");
  ASSERT_TRUE(v.is_object());
  EXPECT_EQ(v.as_object().size(), 2U);
  EXPECT_EQ(v.find("a")->as_array().size(), 2U);
  EXPECT_TRUE(v.find("b")->as_object().empty());
}

TEST(JsonParse, ObjectMembersSortedByKeyBytes) {
  const Value v = parse_ok(R"({"b": 1, "B": 2, "ab": 3, "a": 4, "é": 5, "": 6})");
  std::vector<std::string> keys;
  for (const Member& m : v.as_object()) keys.emplace_back(m.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"", "B", "a", "ab", "b", "\xC3\xA9"}));
  EXPECT_EQ(v.find("ab")->as_u64(), 3U);

  // Keys that differ only past their first eight bytes, in a zero byte, or
  // by length, and keys too long to be stored inline.
  const Value w =
      parse_ok(R"({"abcdefgh_long_key_2": 1, "abcdefgh": 2, "abcdefgh_long_key_1": 3, "abcdefg\u0000": 4,)"
               R"( "abcdefg": 5, "abcdefgh\u0000": 6, "abcdefgh_long_key_1x": 7, "\u00ff": 8, "abcdefgh_": 9})");
  keys.clear();
  for (const Member& m : w.as_object()) keys.emplace_back(m.key());
  const std::vector<std::string> expected = {"abcdefg",
                                             std::string("abcdefg\0", 8),
                                             "abcdefgh",
                                             std::string("abcdefgh\0", 9),
                                             "abcdefgh_",
                                             "abcdefgh_long_key_1",
                                             "abcdefgh_long_key_1x",
                                             "abcdefgh_long_key_2",
                                             "\xC3\xBF"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(w.find("abcdefgh_long_key_1")->as_u64(), 3U);
  EXPECT_EQ(w.find(std::string_view("abcdefg\0", 8))->as_u64(), 4U);
  EXPECT_FALSE(w.as_object().has_repeated_keys());
}

// Decimals short enough for the exact fast path and longer ones read by the
// general routine must both give the correctly rounded double.
TEST(JsonParse, FloatsReadAsTheNearestDouble) {
  std::uint64_t seed = 99;
  auto next = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return seed >> 33;
  };
  auto random_digits = [&](std::size_t n) {
    std::string d;
    for (std::size_t i = 0; i < n; ++i) d += static_cast<char>('0' + next() % 10);
    return d;
  };
  for (int round = 0; round < 20000; ++round) {
    // Up to about twenty-five digits in all, so both roads are taken.
    std::string text = next() % 2 == 0 ? "-" : "";
    text += next() % 4 == 0 ? std::string("0") : std::to_string(1 + next() % 9) + random_digits(next() % 12);
    const std::string fraction = random_digits(next() % 14);
    if (!fraction.empty()) text += "." + fraction;
    if (fraction.empty() || next() % 2 == 0) text += fmt::format("e{}", static_cast<int>(next() % 61) - 30);
    SCOPED_TRACE(text);
    double expected = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), expected);
    ASSERT_EQ(ec, std::errc{});
    const Value v = parse_ok(text);
    ASSERT_TRUE(v.is_float());
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*v.as_f64()), std::bit_cast<std::uint64_t>(expected));
  }
}

TEST(JsonParse, RepeatedKeyKeepsLastValueAndIsFlagged) {
  const Value v = parse_ok(R"({"num": 24, "den": 1, "num": 30, "x": 0, "num": 60})");
  const Object& o = v.as_object();
  EXPECT_EQ(o.size(), 3U);
  EXPECT_EQ(v.find("num")->as_i64(), 60);
  EXPECT_TRUE(o.is_repeated("num"));
  EXPECT_FALSE(o.is_repeated("den"));
  EXPECT_TRUE(o.has_repeated_keys());
  EXPECT_FALSE(parse_ok(R"({"a": 1, "b": 2})").as_object().has_repeated_keys());

  // Many members take the other sorting road; the rule is the same.
  std::string big = "{";
  for (int i = 0; i < 100; ++i) big += fmt::format(R"("k{}": {},)", i % 40, i);
  big += R"("k0": "last"})";
  const Value b = parse_ok(big);
  EXPECT_EQ(b.as_object().size(), 40U);
  EXPECT_EQ(b.find("k0")->as_string(), "last");
  EXPECT_EQ(b.find("k39")->as_i64(), 79);
  EXPECT_TRUE(b.as_object().is_repeated("k39"));
  std::string previous;
  for (const Member& m : b.as_object()) {
    EXPECT_LT(previous, m.key());
    previous = m.key();
  }
}

TEST(JsonParse, ValuesRememberWhereTheyStart) {
  const std::string text = "{\n  \"a\": [10, \"x\"],\n  \"b\": null\n}";
  const Value v = parse_ok(text);
  EXPECT_EQ(v.offset(), 0U);
  const Array& a = v.find("a")->as_array();
  EXPECT_EQ(text.substr(a[0].offset(), 2), "10");
  EXPECT_EQ(text.substr(a[1].offset(), 3), "\"x\"");
  EXPECT_EQ(text.substr(v.find("b")->offset(), 4), "null");
}

}  // namespace
}  // namespace velmora::core::json

namespace velmora::core::json {
namespace {

// Damaged documents: every byte change either parses to a value that writes
// and reads back unchanged, or fails at a position inside the text.
TEST(JsonParse, DamagedDocumentsFailCleanlyOrRoundTrip) {
  const std::string base =
      "{\n  \"a\": [1, -2.5e3, true, null, \"x\\u00e9\\n\"],\n  \"b\": {\"c\": {}, \"d\": []},\n"
      "  \"e\": \"\xC3\xA9\xF0\x9F\x98\x80\", \"f\": 18446744073709551615\n}";
  const char replacements[] = {'"', '\\', '[',  ']', '{',    '}',    ',',    ':',    '0', '-', '.',
                               'e', ' ',  '\n', 'u', '\x01', '\x80', '\xC3', '\xFF', 't', 'n'};
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525U + 1013904223U;
    return seed >> 8;
  };
  int parsed = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string text = base;
    const int edits = 1 + static_cast<int>(next() % 3);
    for (int k = 0; k < edits; ++k) {
      const std::size_t at = next() % text.size();
      switch (next() % 3) {
        case 0: text[at] = replacements[next() % sizeof(replacements)]; break;
        case 1: text.erase(at, 1); break;
        default: text.insert(at, 1, replacements[next() % sizeof(replacements)]); break;
      }
    }
    auto r = parse(text);
    if (!r) {
      EXPECT_GE(r.error().line(), 1U) << text;
      EXPECT_LE(r.error().offset(), text.size()) << text;
      continue;
    }
    ++parsed;
    auto written = to_compact(*r);
    ASSERT_TRUE(written.has_value()) << text;
    auto again = parse(*written);
    ASSERT_TRUE(again.has_value()) << *written;
    EXPECT_EQ(*again, *r) << text;
  }
  EXPECT_GT(parsed, 100);
}

}  // namespace
}  // namespace velmora::core::json
