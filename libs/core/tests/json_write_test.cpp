#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "velmora/core/json.hpp"

namespace velmora::core::json {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(JsonFloatText, F32Forms) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {1.0F, "1.0"},
      {0.5F, "0.5"},
      {0.1F, "0.1"},
      {12.75F, "12.75"},
      {1.0F / 3.0F, "0.33333334"},
      {1920.0F, "1920.0"},
      {-2.5F, "-2.5"},
      {1e-6F, "0.000001"},
      {0.000123F, "0.000123"},
      {1e-7F, "1e-7"},
      {1.5e-7F, "1.5e-7"},
      {1e12F, "1000000000000.0"},
      {1e13F, "1e+13"},
      {123456789012.0F, "123456790000.0"},
      {1234567.9F, "1234567.9"},
      {16777217.0F, "16777216.0"},
      {FLT_MAX, "3.4028235e+38"},
      {-FLT_MAX, "-3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {FLT_MIN, "1.1754944e-38"},
      {0.0F, "0.0"},
      {-0.0F, "-0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(f32_text(c.value), c.text);
  }
}

TEST(JsonFloatText, F64Forms) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {1.0, "1.0"},
      {0.1, "0.1"},
      {2.5, "2.5"},
      {static_cast<double>(0.1F), "0.10000000149011612"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {1e20, "1e+20"},
      {1e-5, "0.00001"},
      {1e-6, "1e-6"},
      {18446744073709551616.0, "1.8446744073709552e+19"},
      {DBL_MAX, "1.7976931348623157e+308"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {-0.0, "-0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(f64_text(c.value), c.text);
  }
}

TEST(JsonFloatText, NonFiniteHasNoText) {
  EXPECT_EQ(f32_text(kNaN), std::nullopt);
  EXPECT_EQ(f32_text(kInf), std::nullopt);
  EXPECT_EQ(f64_text(-std::numeric_limits<double>::infinity()), std::nullopt);
  std::string out = "x";
  EXPECT_FALSE(append_f32(out, kNaN));
  EXPECT_EQ(out, "x");
}

// Writing, reading back and writing again gives the same text and the same
// bits, across the whole f32 range.
TEST(JsonFloatText, F32RoundTripsThroughText) {
  std::uint32_t checked = 0;
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFULL; bits += 40'009) {
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    if (!std::isfinite(f)) continue;
    const std::string text = *f32_text(f);
    auto v = parse(text);
    ASSERT_TRUE(v.has_value()) << text;
    ASSERT_TRUE(v->is_float()) << text;
    auto back = read_f32(*v);
    ASSERT_TRUE(back.has_value()) << text;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(*back), std::bit_cast<std::uint32_t>(f)) << text;
    ASSERT_EQ(f32_text(*back), text);
    ++checked;
  }
  EXPECT_GT(checked, 100'000U);
}

TEST(JsonFloatText, F64RoundTripsThroughText) {
  for (std::uint64_t bits = 1; bits < 0x7FF0000000000000ULL; bits += 0x0000'5234'5678'9ABDULL) {
    const double d = std::bit_cast<double>(bits);
    const std::string text = *f64_text(d);
    auto v = parse(text);
    ASSERT_TRUE(v.has_value()) << text;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(*v->as_f64()), bits) << text;
  }
}

// The layout every document is written in.
TEST(JsonPrettyWriter, LayoutOfNestedContainers) {
  std::string out;
  Writer w(out);
  w.begin_object();
  w.key("order");
  w.begin_array();
  w.uint_value(7);
  w.uint_value(3);
  w.end_array();
  w.key("clip_index");
  w.begin_array();
  for (auto [clip, track] : {std::pair{12, 3}, std::pair{40, 7}}) {
    w.begin_array();
    w.uint_value(static_cast<std::uint64_t>(clip));
    w.uint_value(static_cast<std::uint64_t>(track));
    w.end_array();
  }
  w.end_array();
  w.end_object();
  ASSERT_TRUE(w.status().has_value());
  EXPECT_EQ(out,
            "{\n"
            "  \"order\": [\n"
            "    7,\n"
            "    3\n"
            "  ],\n"
            "  \"clip_index\": [\n"
            "    [\n"
            "      12,\n"
            "      3\n"
            "    ],\n"
            "    [\n"
            "      40,\n"
            "      7\n"
            "    ]\n"
            "  ]\n"
            "}");
}

TEST(JsonPrettyWriter, EmptyContainersScalarsAndFloatPairs) {
  std::string out;
  Writer w(out);
  w.begin_object();
  w.key("empty_list");
  w.begin_array();
  w.end_array();
  w.key("empty_map");
  w.begin_object();
  w.end_object();
  w.key("scale");
  w.begin_array();
  w.f32_value(1.0F);
  w.f32_value(2.0F);
  w.end_array();
  w.key("link");
  w.null_value();
  w.key("flip");
  w.bool_value(true);
  w.key("tick");
  w.int_value(-48);
  w.key("list");
  w.begin_array();
  w.begin_object();
  w.end_object();
  w.begin_array();
  w.end_array();
  w.end_array();
  w.end_object();
  ASSERT_TRUE(w.status().has_value());
  EXPECT_EQ(out,
            "{\n"
            "  \"empty_list\": [],\n"
            "  \"empty_map\": {},\n"
            "  \"scale\": [\n"
            "    1.0,\n"
            "    2.0\n"
            "  ],\n"
            "  \"link\": null,\n"
            "  \"flip\": true,\n"
            "  \"tick\": -48,\n"
            "  \"list\": [\n"
            "    {},\n"
            "    []\n"
            "  ]\n"
            "}");
}

TEST(JsonPrettyWriter, TopLevelScalarsAndEmptyContainers) {
  EXPECT_EQ(to_pretty(Value()), "null");
  EXPECT_EQ(to_pretty(Value(Object{})), "{}");
  EXPECT_EQ(to_pretty(Value(Array{})), "[]");
  EXPECT_EQ(to_pretty(Value("a")), "\"a\"");
  EXPECT_EQ(to_pretty(Value(std::numeric_limits<std::uint64_t>::max())), "18446744073709551615");
  EXPECT_EQ(to_pretty(Value(std::numeric_limits<std::int64_t>::min())), "-9223372036854775808");
}

TEST(JsonStringEscapes, EscapedExactlyAsTheLayoutSays) {
  struct Case {
    std::string raw;
    const char* written;
  };
  const Case cases[] = {
      {"\"", R"("\"")"},
      {"\\", R"("\\")"},
      {"\b", R"("\b")"},
      {"\t", R"("\t")"},
      {"\n", R"("\n")"},
      {"\f", R"("\f")"},
      {"\r", R"("\r")"},
      {std::string("\0", 1), R"("\u0000")"},
      {"\x01", R"("\u0001")"},
      {"\x1b", R"("\u001b")"},
      {"\x1f", R"("\u001f")"},
      {"\x7f", "\"\x7f\""},
      {"/", R"("/")"},
      {"\xC3\xA9", "\"\xC3\xA9\""},
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
      {"a\"b\\c\td\x1b\x7f/\xC3\xA9", "\"a\\\"b\\\\c\\td\\u001b\x7f/\xC3\xA9\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    for (Layout layout : {Layout::Pretty, Layout::Compact}) {
      std::string out;
      Writer w(out, layout);
      w.string_value(c.raw);
      ASSERT_TRUE(w.status().has_value());
      EXPECT_EQ(out, c.written);
    }
    auto back = parse(c.written);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->as_string(), c.raw);
  }
}

TEST(JsonCompactWriter, SortedKeysAndNoWhiteSpace) {
  Object inner;
  inner.insert_or_assign("d", Value());
  inner.insert_or_assign("c", Value(true));
  Object root;
  root.insert_or_assign("b", Value(1));
  root.insert_or_assign("a", Value(Array{Value(1), Value(2.5), Value(std::move(inner))}));
  root.insert_or_assign("B", Value("x y"));
  EXPECT_EQ(to_compact(Value(root)), R"({"B":"x y","a":[1,2.5,{"c":true,"d":null}],"b":1})");

  auto parsed = parse(R"({ "z": {}, "é": [], "a": 1.0, "A": -0 })");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(to_compact(*parsed), R"({"A":0,"a":1.0,"z":{},"é":[]})");
}

TEST(JsonWriter, NonFiniteNumbersFailInsteadOfWritingNull) {
  std::string out;
  Writer w(out);
  w.begin_object();
  w.key("clips");
  w.begin_array();
  w.begin_object();
  w.key("volume");
  w.f32_value(kNaN);
  w.key("pan");
  w.f32_value(kInf);
  w.end_object();
  w.end_array();
  w.end_object();
  auto s = w.status();
  ASSERT_FALSE(s.has_value());
  // The first refusal is the one reported.
  EXPECT_EQ(s.error().message(), "cannot write the non-finite number NaN as JSON (at $.clips[0].volume)");
  EXPECT_EQ(out.find("NaN"), std::string::npos);

  auto tree = to_compact(Value(Array{Value(1), Value(-std::numeric_limits<double>::infinity())}));
  ASSERT_FALSE(tree.has_value());
  EXPECT_EQ(tree.error().message(), "cannot write the non-finite number -inf as JSON (at $[1])");

  EXPECT_EQ(Value::finite_or_null(std::nan("")), Value());
  EXPECT_EQ(Value::finite_or_null(2.0), Value(2.0));
}

TEST(JsonWriter, InvalidUtf8IsRefused) {
  for (const char* bad : {"\xC3", "\xED\xA0\x80", "a\xFF", "\xC0\xAF"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(is_valid_utf8(bad));
    std::string out;
    Writer w(out);
    w.begin_object();
    w.key("path");
    w.string_value(bad);
    w.end_object();
    ASSERT_FALSE(w.status().has_value());
    EXPECT_EQ(w.status().error().message(), "cannot write a string that is not valid UTF-8 as JSON (at $.path)");

    std::string out2;
    Writer k(out2, Layout::Compact);
    k.begin_object();
    k.key(bad);
    k.null_value();
    k.end_object();
    EXPECT_FALSE(k.status().has_value());
  }
  EXPECT_TRUE(is_valid_utf8("plain ascii text, long enough for the word loop"));
  EXPECT_TRUE(is_valid_utf8("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"));
}

TEST(JsonRoundTrip, PrettyTextSurvivesParseAndWrite) {
  const std::string text =
      "{\n"
      "  \"a\": [\n"
      "    1,\n"
      "    -2,\n"
      "    2.5,\n"
      "    1e+20,\n"
      "    18446744073709551615,\n"
      "    -9223372036854775808\n"
      "  ],\n"
      "  \"b\": {\n"
      "    \"c\": null,\n"
      "    \"d\": [],\n"
      "    \"e\": {},\n"
      "    \"f\": \"q\\\"\\\\\\n\\u001b\xC3\xA9\"\n"
      "  },\n"
      "  \"g\": false\n"
      "}";
  auto v = parse(text);
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(to_pretty(*v), text);
  auto again = parse(*to_compact(*v));
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, *v);
}

}  // namespace
}  // namespace velmora::core::json
