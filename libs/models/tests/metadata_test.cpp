#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/param_json_test_support.hpp"
#include "velmora/models/metadata.hpp"

namespace velmora::models {
namespace {

namespace json = core::json;

using json_test::parse;

std::string written_metadata(const ProjectMetadata& m) {
  std::string out;
  json::Writer w(out);
  write_metadata(w, m);
  EXPECT_TRUE(w.status().has_value());
  return out;
}

TEST(MetadataJson, WritesOnlyWhatIsSetInDeclarationOrder) {
  EXPECT_EQ(written_metadata({}), "{}");
  EXPECT_EQ(written_metadata({"A trip", "Ana", "Keep cuts short"}),
            "{\n  \"description\": \"A trip\",\n  \"author\": \"Ana\",\n  \"agent_rules\": \"Keep cuts short\"\n}");
  EXPECT_EQ(written_metadata({"", std::nullopt, "r"}), "{\n  \"agent_rules\": \"r\"\n}");
  // An author set to the empty text is still set.
  EXPECT_EQ(written_metadata({"", std::string(), ""}), "{\n  \"author\": \"\"\n}");
}

TEST(MetadataJson, RoundTrips) {
  const ProjectMetadata records[] = {
      {},
      {"only a description", std::nullopt, ""},
      {"", "Zoë", ""},
      {"", std::string(), ""},
      {"line\nbreak \"quoted\" \\ tab\t", "\x1b", "é ☃"},
  };
  for (const ProjectMetadata& m : records) {
    const std::string text = written_metadata(m);
    auto back = read_metadata(parse(text));
    ASSERT_TRUE(back.has_value()) << text << ": " << back.error().message();
    EXPECT_EQ(*back, m) << text;
  }
}

TEST(MetadataJson, ReadingRules) {
  auto empty = read_metadata(parse("{}"));
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, ProjectMetadata{});

  auto loose = read_metadata(parse(R"({"author": null, "tags": [1, 2], "description": "a", "description": "b"})"));
  ASSERT_TRUE(loose.has_value());
  EXPECT_EQ(*loose, (ProjectMetadata{"b", std::nullopt, ""}));

  auto array = read_metadata(parse(R"(["d", "a"])"));
  ASSERT_TRUE(array.has_value());
  EXPECT_EQ(*array, (ProjectMetadata{"d", "a", ""}));

  const std::pair<std::string_view, std::string_view> refusals[] = {
      {R"({"description": null})", "invalid type: null, expected a string"},
      {R"({"agent_rules": 5})", "invalid type: integer `5`, expected a string"},
      {R"({"author": false})", "invalid type: boolean `false`, expected a string"},
      {R"("x")", "invalid type: string \"x\", expected struct ProjectMetadata"},
      {R"(null)", "invalid type: null, expected struct ProjectMetadata"},
      {R"(["d", "a", "r", "x"])", "invalid length 4, expected fewer elements in array"},
  };
  for (const auto& [text, message] : refusals) {
    auto r = read_metadata(parse(text));
    ASSERT_FALSE(r.has_value()) << text;
    EXPECT_EQ(r.error().message(), message) << text;
  }
}

TEST(MetadataJson, TextThatIsNotUtf8IsRefusedByTheWriter) {
  std::string out;
  json::Writer w(out);
  write_metadata(w, {"bad \xff byte", std::nullopt, ""});
  EXPECT_FALSE(w.status().has_value());
}

}  // namespace
}  // namespace velmora::models
