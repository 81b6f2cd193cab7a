#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "velmora/core/json.hpp"
#include "velmora/models/bundle_manifest.hpp"

namespace velmora::models::template_bundle {
namespace {

namespace json = core::json;

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A whole manifest whose extra key "x" holds `value`.
std::string with_extra(std::string_view value) {
  return "{\"format_version\":1,\"name\":\"n\",\"min_schema_version\":2,\"x\":" + std::string(value) + "}";
}

TEST(BundleManifestRead, AcceptedForms) {
  struct Case {
    const char* label;
    std::string text;
    BundleManifest expected;
  };
  const std::vector<Case> cases = {
      {"object", R"({"format_version": 1, "name": "Summer", "min_schema_version": 2})", {1, "Summer", 2}},
      {"keys in any order", R"({"min_schema_version": 0, "name": "a", "format_version": 0})", {0, "a", 0}},
      {"extra key with nested objects skipped",
       R"({"format_version": 1, "files": [{"path": "media/a.png", "sizes": [1, 2.5e3, -7]}, {"x": null}],
           "name": "Trip", "z": {"deep": [true, false, "s\"\\"]}, "min_schema_version": 2})",
       {1, "Trip", 2}},
      {"array form", R"([1, "Birthday", 2])", {1, "Birthday", 2}},
      {"followed by blank lines",
       "{\"format_version\":1,\"name\":\"n\",\"min_schema_version\":2}\n\n \r\n\t",
       {1, "n", 2}},
      {"escaped key and unicode name",
       R"({"format_version":1,"n\u0061me":"caf\u00e9 \ud83c\udf89","min_schema_version":2})",
       {1, "caf\xC3\xA9 \xF0\x9F\x8E\x89", 2}},
      {"largest u32",
       R"({"format_version":4294967295,"name":"","min_schema_version":4294967295})",
       {4294967295U, "", 4294967295U}},
      {"127 levels inside the record", with_extra(nested(127)), {1, "n", 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto read = parse_manifest(c.text);
    ASSERT_TRUE(read.has_value()) << read.error().text();
    EXPECT_EQ(*read, c.expected);
  }
}

TEST(BundleManifestRead, RefusalsWithPosition) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"  \n ", "EOF while parsing a value at line 2 column 1"},
      {"5", "invalid type: integer `5`, expected struct BundleManifest at line 1 column 1"},
      {" \"x\"", "invalid type: string \"x\", expected struct BundleManifest at line 1 column 2"},
      {"null", "invalid type: null, expected struct BundleManifest at line 1 column 1"},
      {R"({"name":"a","min_schema_version":2})", "missing field `format_version` at line 1 column 35"},
      {R"({"format_version":1,"min_schema_version":2})", "missing field `name` at line 1 column 43"},
      {R"({"format_version":1,"format_version":1})", "duplicate field `format_version` at line 1 column 21"},
      {"{\"format_version\":1,\n\"name\":\"a\",\n\"name\":\"a\"}", "duplicate field `name` at line 3 column 1"},
      {R"({"format_version":"1"})", "invalid type: string \"1\", expected u32 at line 1 column 19"},
      {R"({"format_version":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 19"},
      {R"({"format_version":1.5})", "invalid type: floating point `1.5`, expected u32 at line 1 column 19"},
      {R"({"format_version":1.0})", "invalid type: floating point `1.0`, expected u32 at line 1 column 19"},
      {R"({"format_version":4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 19"},
      {R"({"format_version":[1]})", "invalid type: sequence, expected u32 at line 1 column 19"},
      {R"({"format_version":1,"name":5})", "invalid type: integer `5`, expected a string at line 1 column 28"},
      {R"({"format_version":1,"name":{}})", "invalid type: map, expected a string at line 1 column 28"},
      {R"({"format_version":1,"name":null})", "invalid type: null, expected a string at line 1 column 28"},
      {R"([1, "a"])", "invalid length 2, expected struct BundleManifest with 3 elements at line 1 column 1"},
      {"[]", "invalid length 0, expected struct BundleManifest with 3 elements at line 1 column 1"},
      {R"([1, "a", 2, 3])", "invalid length 4, expected fewer elements in array at line 1 column 1"},
      {R"(["1", "a", 2])", "invalid type: string \"1\", expected u32 at line 1 column 2"},
      {R"({"format_version":1,"name":"n","min_schema_version":2} {})", "trailing characters at line 1 column 56"},
      {R"([1,"n",2]x)", "trailing characters at line 1 column 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto read = parse_manifest(c.text);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().text(), c.message);
  }
}

TEST(BundleManifestRead, NestingBeyond128LevelsIsRefused) {
  // The record itself is level 1, so 128 brackets inside it make level 129.
  const std::string text = with_extra(nested(128));
  auto read = parse_manifest(text);
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().message(), "recursion limit exceeded");
  EXPECT_EQ(read.error().column(), text.find('[') + 128);
  // Far deeper than any stack would allow a recursive reader: refused alike.
  EXPECT_FALSE(parse_manifest(with_extra(nested(1'000'000))).has_value());
}

// Every syntax fault reads exactly as the tree parser reports it: same
// message, line, column and offset.
TEST(BundleManifestRead, SyntaxFaultsMatchTheTreeParser) {
  const std::vector<std::string> texts = {
      with_extra("[1, 2,]"),
      with_extra(R"({"a" 1})"),
      with_extra("{1: 2}"),
      with_extra(R"({"a":1,})"),
      with_extra(R"("\q")"),
      with_extra(R"("\ud800")"),
      with_extra(R"("\ud800\u0041")"),
      with_extra(R"("\udc00")"),
      with_extra(R"("\u12G4")"),
      with_extra("\"a\x01\""),
      with_extra("\"\xFF\""),
      with_extra("\"\xC0\xAF\""),
      with_extra("01"),
      with_extra("-"),
      with_extra("1."),
      with_extra("1e"),
      with_extra("1e+x"),
      with_extra("+1"),
      with_extra("1e400"),
      with_extra("-1e400"),
      with_extra("tru"),
      with_extra("nul"),
      with_extra("[1 2]"),
      with_extra("/* c */ 1"),
      with_extra("NaN"),
      with_extra(nested(128)),
      "\xEF\xBB\xBF{}",
      "{",
      "{\"x\"",
      "{\"x\":",
      "{\"x\": [",
      "{\"x\": {",
      "{\"x\": \"abc",
      "{\"x\": \"\\ud800",
      "{\"x\": \"\\ud800\\",
      "{\"x\": 1 \"y\": 2}",
      "[1,",
      "[1",
      "[1,]",
      "{\"format_version\":1,\"name\":\"n\",\"min_schema_version\":2,}",
      "{\"format_version\":1,\"name\":\"n\",\"min_schema_version\":2}\n x",
      "[1, \"n\", 2, [}",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    auto tree = json::parse(text);
    ASSERT_FALSE(tree.has_value()) << "case is valid JSON";
    auto read = parse_manifest(text);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error(), tree.error()) << read.error().text() << " vs " << tree.error().text();
  }
}

TEST(BundleManifestRead, TinyNumbersInSkippedValuesReadAsZero) {
  EXPECT_TRUE(parse_manifest(with_extra("1e-400")).has_value());
  EXPECT_TRUE(parse_manifest(with_extra("-0.0000e-99999")).has_value());
  EXPECT_TRUE(parse_manifest(with_extra("123456789012345678901234567890")).has_value());
}

TEST(BundleManifestWrite, PrettyInDeclarationOrderAndReadsBack) {
  const BundleManifest manifest{1, "Road \"trip\"", 2};
  auto text = write_manifest(manifest);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text,
            "{\n"
            "  \"format_version\": 1,\n"
            "  \"name\": \"Road \\\"trip\\\"\",\n"
            "  \"min_schema_version\": 2\n"
            "}");
  auto back = parse_manifest(*text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, manifest);

  auto compact = write_manifest(manifest, json::Layout::Compact);
  ASSERT_TRUE(compact.has_value());
  EXPECT_EQ(*compact, R"({"format_version":1,"name":"Road \"trip\"","min_schema_version":2})");
}

TEST(BundleManifestWrite, NameThatIsNotUtf8Fails) {
  EXPECT_FALSE(write_manifest(BundleManifest{1, "bad \xFF", 2}).has_value());
}

}  // namespace
}  // namespace velmora::models::template_bundle
