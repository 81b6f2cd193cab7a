#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/param_json_test_support.hpp"
#include "schema_json.hpp"

namespace velmora::models {
namespace {

namespace json = core::json;

using json_test::parse;

ProjectSchema schema(std::uint32_t version, std::string kind, std::vector<std::string> extensions = {}) {
  return ProjectSchema{version, std::move(kind), std::move(extensions)};
}

constexpr std::string_view kNoVariant = "invalid schema: data did not match any variant of untagged enum Repr";

struct SchemaCase {
  std::string_view document;
  std::optional<ProjectSchema> schema;
  std::string_view message;
};

TEST(SchemaJson, ReadSchemaFormsTable) {
  const SchemaCase cases[] = {
      {R"({"schema": 1})", schema(1, "velmora.project"), ""},
      {R"({"schema": {"version": 2, "kind": "velmora.project", "extensions": ["x"]}})",
       schema(2, "velmora.project", {"x"}), ""},
      {R"({"schema": {"kind": "velmora.template", "version": 2}})", schema(2, "velmora.template"), ""},
      {R"({"schema": [2, "velmora.project"]})", schema(2, "velmora.project"), ""},
      {R"({"schema": [1, "k", ["a", "b"]]})", schema(1, "k", {"a", "b"}), ""},
      {R"({"schema": {"version": 2, "kind": ""}})", schema(2, ""), ""},
      {R"({"schema": {"version": 2, "kind": "a", "kind": "b", "other": {"x": null}}})", schema(2, "b"), ""},
      {R"({"schema": 4294967295})", schema(4294967295U, "velmora.project"), ""},
      {R"({"schema_version": 1})", schema(1, "velmora.project"), ""},
      // The current name wins over the legacy one, whatever the latter holds.
      {R"({"schema": 2, "schema_version": "bad"})", schema(2, "velmora.project"), ""},
      {R"({"schema": "2"})", std::nullopt, kNoVariant},
      {R"({"schema": {"version": 2}})", std::nullopt, kNoVariant},
      {R"({"schema": {"kind": "velmora.project"}})", std::nullopt, kNoVariant},
      {R"({"schema": {"version": 2, "kind": 5}})", std::nullopt, kNoVariant},
      {R"({"schema": {"version": -2, "kind": "velmora.project"}})", std::nullopt, kNoVariant},
      {R"({"schema": {"version": 2, "kind": "k", "extensions": null}})", std::nullopt, kNoVariant},
      {R"({"schema": {"version": 2, "kind": "k", "extensions": [1]}})", std::nullopt, kNoVariant},
      {R"({"schema": [2]})", std::nullopt, kNoVariant},
      {R"({"schema": []})", std::nullopt, kNoVariant},
      {R"({"schema": [2, "k", [], 1]})", std::nullopt, kNoVariant},
      {R"({"schema": -1})", std::nullopt, kNoVariant},
      {R"({"schema": 4294967296})", std::nullopt, kNoVariant},
      {R"({"schema": 2.0})", std::nullopt, kNoVariant},
      {R"({"schema": null})", std::nullopt, kNoVariant},
      {R"({"schema": true})", std::nullopt, kNoVariant},
      {R"({"schema_version": "1"})", std::nullopt, kNoVariant},
      {R"({})", std::nullopt, "missing schema"},
      {R"({"version": 2, "project": {}})", std::nullopt, "missing schema"},
      {R"([{"schema": 2}])", std::nullopt, "missing schema"},
      {R"(2)", std::nullopt, "missing schema"},
  };
  for (const SchemaCase& c : cases) {
    auto r = read_schema(parse(c.document));
    if (c.schema) {
      ASSERT_TRUE(r.has_value()) << c.document << ": " << r.error().message();
      EXPECT_EQ(*r, *c.schema) << c.document;
    } else {
      ASSERT_FALSE(r.has_value()) << c.document;
      EXPECT_EQ(r.error().message(), c.message) << c.document;
    }
  }
}

TEST(SchemaJson, ValidateAcceptsOnlyProjectVersionsOneAndTwo) {
  EXPECT_TRUE(validate_schema(schema(1, "velmora.project")).has_value());
  EXPECT_TRUE(validate_schema(schema(2, "velmora.project")).has_value());
  EXPECT_TRUE(validate_schema(schema(2, "velmora.project", {"future"})).has_value());

  const ProjectSchema refused[] = {schema(0, "velmora.project"), schema(3, "velmora.project"),
                                   schema(2, "velmora.template"), schema(2, "Velmora.project"), schema(2, "")};
  for (const ProjectSchema& s : refused) {
    auto r = validate_schema(s);
    ASSERT_FALSE(r.has_value()) << s.debug();
    const auto* unsupported = r.error().get_if<model_error::UnsupportedSchema>();
    ASSERT_NE(unsupported, nullptr);
    EXPECT_EQ(unsupported->found, s);
    EXPECT_EQ(unsupported->expected, ProjectSchema::current());
  }
  EXPECT_EQ(validate_schema(schema(3, "velmora.project", {"x"})).error().message(),
            "unsupported project schema (found ProjectSchema { version: 3, kind: \"velmora.project\", extensions: "
            "[\"x\"] }, expected ProjectSchema { version: 2, kind: \"velmora.project\", extensions: [] })");
}

std::string written_schema(const ProjectSchema& s) {
  std::string out;
  json::Writer w(out);
  write_schema(w, s);
  EXPECT_TRUE(w.status().has_value());
  return out;
}

TEST(SchemaJson, WriterLeavesOutEmptyExtensionsAndRoundTrips) {
  EXPECT_EQ(written_schema(ProjectSchema::current()), "{\n  \"version\": 2,\n  \"kind\": \"velmora.project\"\n}");
  EXPECT_EQ(
      written_schema(schema(1, "velmora.template", {"a", "b"})),
      "{\n  \"version\": 1,\n  \"kind\": \"velmora.template\",\n  \"extensions\": [\n    \"a\",\n    \"b\"\n  ]\n}");
  for (const ProjectSchema& s : {ProjectSchema::current(), schema(4294967295U, "", {"x"}), schema(0, "k\"\\")}) {
    auto back = read_schema_record(parse(written_schema(s)));
    ASSERT_TRUE(back.has_value()) << written_schema(s);
    EXPECT_EQ(*back, s);
  }
}

struct EnvelopeCase {
  std::string_view before;
  std::string_view after;
};

TEST(SchemaJson, LegacyEnvelopeTable) {
  const EnvelopeCase cases[] = {
      {R"({"project": {"id": 1}, "version": 1})", R"({"id": 1, "schema": 1})"},
      {R"({"project": {"schema": {"version": 0, "kind": "velmora.project"}, "id": 1}, "version": 2})",
       R"({"schema": 2, "id": 1})"},
      // Other members of the envelope are dropped.
      {R"({"project": {"id": 1}, "version": 1, "saved_by": "x"})", R"({"id": 1, "schema": 1})"},
      // The inner project keeps a schema of its own...
      {R"({"project": {"schema": {"version": 1, "kind": "x"}}, "version": 2})",
       R"({"schema": {"version": 1, "kind": "x"}})"},
      {R"({"project": {"schema": 1}, "version": 2})", R"({"schema": 1})"},
      {R"({"project": {"schema_version": 1}, "version": 2})", R"({"schema_version": 1})"},
      {R"({"project": {"schema": {"version": 0.0}}, "version": 2})", R"({"schema": {"version": 0.0}})"},
      // ...and no schema is made from a version that is no count.
      {R"({"project": {"id": 1}, "version": "1"})", R"({"id": 1})"},
      {R"({"project": {"id": 1}, "version": -1})", R"({"id": 1})"},
      {R"({"project": {"id": 1}, "version": 1.0})", R"({"id": 1})"},
      // Whatever the project member holds replaces the document.
      {R"({"project": [1, 2], "version": 1})", R"([1, 2])"},
      {R"({"project": null, "version": 1})", R"(null)"},
      // Not envelopes.
      {R"({"schema": 2, "project": {"id": 1}, "version": 1})", R"({"schema": 2, "project": {"id": 1}, "version": 1})"},
      {R"({"schema_version": 2, "project": {}, "version": 1})",
       R"({"schema_version": 2, "project": {}, "version": 1})"},
      {R"({"project": {"id": 1}})", R"({"project": {"id": 1}})"},
      {R"({"version": 1})", R"({"version": 1})"},
      {R"([{"project": {}, "version": 1}])", R"([{"project": {}, "version": 1}])"},
  };
  for (const EnvelopeCase& c : cases) {
    json::Value v = parse(c.before);
    unwrap_legacy_envelope(v);
    EXPECT_EQ(v, parse(c.after)) << c.before;
  }
}

TEST(SchemaJson, EnvelopeThenSchemaAsTheProjectReaderDoesIt) {
  json::Value v = parse(R"({"project": {"id": 1, "name": "old"}, "version": 1})");
  unwrap_legacy_envelope(v);
  auto s = read_schema(v);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(*s, schema(1, "velmora.project"));
  EXPECT_TRUE(validate_schema(*s).has_value());

  json::Value untyped = parse(R"({"project": {"id": 1}, "version": "1"})");
  unwrap_legacy_envelope(untyped);
  EXPECT_EQ(read_schema(untyped).error().message(), "missing schema");
}

}  // namespace
}  // namespace velmora::models
