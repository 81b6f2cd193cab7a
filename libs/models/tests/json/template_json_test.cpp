#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <fmt/format.h>

#include "json/param_json_test_support.hpp"
#include "json/template_json.hpp"

namespace velmora::models {
namespace {

using json_test::expect_round_trip;
using json_test::parse;
using json_test::reread;
using json_test::write_text;

constexpr auto kReadMeta = [](const core::json::Value& v) { return read_template_meta(v); };
constexpr auto kWriteMeta = [](core::json::Writer& w, const TemplateMeta& m) { write_template_meta(w, m); };

constexpr std::string_view kProject = R"({"schema": 1, "id": 3, "name": "P", "metadata": {}, "media": [],
  "timeline": {"frame_rate": {"num": 24, "den": 1}, "tracks": [], "order": [], "clip_index": []}})";

std::string template_with(std::string_view schema_member, std::uint64_t id = 1) {
  return fmt::format(R"({{{} "id": {}, "meta": {{"name": "T"}}, "project": {}}})", schema_member, id, kProject);
}

std::string read_outcome(const std::string& text) {
  auto t = read_template(parse(text));
  return t ? std::string("ok") : t.error().message();
}

TEST(TemplateJson, SchemaIsARecordOnly) {
  const struct {
    std::string input;
    std::string expected;
  } cases[] = {
      {template_with(R"("schema": {"version": 2, "kind": "velmora.template"},)"), "ok"},
      {template_with(R"("schema": [2, "velmora.template", []],)"), "ok"},
      {template_with(R"("schema": 2,)"), "invalid type: integer `2`, expected struct ProjectSchema"},
      {template_with(R"("schema": {"version": 2},)"), "missing field `kind`"},
      {template_with(R"("schema_version": {"version": 2, "kind": "velmora.template"},)"), "missing field `schema`"},
      {fmt::format(R"([{{"version": 2, "kind": "k"}}, 1, {{"name": "T"}}])"),
       "invalid length 3, expected struct Template with 4 elements"},
      {fmt::format(R"([{{"version": 2, "kind": "k"}}, 1, {{"name": "T"}}, {}])", kProject), "ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(read_outcome(c.input), c.expected);
  }
}

TEST(TemplateJson, ProjectInsideKeepsItsOwnSchemaForms) {
  auto t = read_template(parse(template_with(R"("schema": {"version": 2, "kind": "velmora.template"},)")));
  ASSERT_TRUE(t) << t.error().message();
  EXPECT_EQ(t->project.schema, (ProjectSchema{1, "velmora.project", {}}));
  EXPECT_EQ(t->schema, (ProjectSchema{2, "velmora.template", {}}));
  EXPECT_EQ(t->meta.name, "T");
}

TEST(TemplateJson, ReadingTheIdRaisesTheTemplateCounter) {
  const std::uint64_t id = TemplateId::counter().load() + 500;
  ASSERT_EQ(read_outcome(template_with(R"("schema": {"version": 2, "kind": "velmora.template"},)", id)), "ok");
  auto next = TemplateId::next();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->value(), id + 1);
}

TEST(TemplateJson, MetaDefaultsAndOmissions) {
  const struct {
    std::string_view input;
    std::string_view expected;
  } cases[] = {
      {R"({"name": "Trip"})", R"({"name":"Trip","category":"trending"})"},
      {R"(["Trip"])", R"({"name":"Trip","category":"trending"})"},
      {R"({"name": "Trip", "author": null, "cover": null, "description": null, "tags": []})",
       R"({"name":"Trip","category":"trending"})"},
      {R"({"name": "Trip", "description": ""})", R"({"name":"Trip","category":"trending","description":""})"},
      {R"({"description": "d", "cover": {"value": 12, "rate": {"num": 24, "den": 1}}, "tags": ["a", "b"],
           "category": {"vlog": null}, "author": "Ana", "name": "Trip", "extra": [{}]})",
       R"({"name":"Trip","author":"Ana","category":"vlog","tags":["a","b"],)"
       R"("cover":{"value":12,"rate":{"num":24,"den":1}},"description":"d"})"},
      {R"(["Trip", null, "other", [], null, null])", R"({"name":"Trip","category":"other"})"},
      {R"(["Trip", null, "other", [], null, null, 1])", "invalid length 7, expected fewer elements in array"},
      {R"({"name": "Trip", "category": "Travel"})",
       "unknown variant `Travel`, expected one of `trending`, `travel`, `lifestyle`, `birthday`, `wedding`, "
       "`slideshow`, `vlog`, `gaming`, `business`, `education`, `other`"},
      {R"({"name": "Trip", "category": "music"})",
       "unknown variant `music`, expected one of `trending`, `travel`, `lifestyle`, `birthday`, `wedding`, "
       "`slideshow`, `vlog`, `gaming`, `business`, `education`, `other`"},
      {R"({"name": "Trip", "tags": null})", "invalid type: null, expected a sequence"},
      {R"({"name": 5})", "invalid type: integer `5`, expected a string"},
      {R"({"name": "Trip", "cover": "12"})", "invalid type: string \"12\", expected struct RationalTime"},
      {"{}", "missing field `name`"},
      {"[]", "invalid length 0, expected struct TemplateMeta with 6 elements"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(reread(c.input, kReadMeta, kWriteMeta), c.expected);
  }
}

TEST(TemplateJson, EveryCategoryRoundTrips) {
  for (std::size_t i = 0; i < kTemplateCategoryNames.size(); ++i) {
    const auto category = static_cast<TemplateCategory>(i);
    EXPECT_EQ(write_text(category, write_template_category), fmt::format("\"{}\"", kTemplateCategoryNames[i]));
    TemplateMeta m{"n", "a", category, {"x"}, core::RationalTime{5, {30000, 1001}}, std::string()};
    expect_round_trip(m, kReadMeta, kWriteMeta);
  }
}

}  // namespace
}  // namespace velmora::models
