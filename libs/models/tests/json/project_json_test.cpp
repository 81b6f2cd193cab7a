#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <fmt/format.h>

#include "json/param_json_test_support.hpp"
#include "json/project_json.hpp"

namespace velmora::models {
namespace {

using json_test::parse;
using json_test::reread;

constexpr auto kRead = [](const core::json::Value& v) { return read_project(v); };
constexpr auto kWrite = [](core::json::Writer& w, const Project& p) { (void)write_project(w, p); };

constexpr std::string_view kTimeline =
    R"({"frame_rate": {"num": 24, "den": 1}, "tracks": [], "order": [], "clip_index": []})";
constexpr std::string_view kTimelineOut = R"({"frame_rate":{"num":24,"den":1},"tracks":[],"order":[],"clip_index":[]})";

// A project object with `members` spliced in front of the id, name, media and
// timeline members.
std::string project_with(std::string_view members) {
  return fmt::format(R"({{{} "id": 7, "name": "P", "media": [], "timeline": {}}})", members, kTimeline);
}

std::string written_project(std::string_view schema, std::string_view metadata) {
  return fmt::format(R"({{"schema":{},"id":7,"name":"P","metadata":{},"media":[],"timeline":{}}})", schema, metadata,
                     kTimelineOut);
}

TEST(ProjectJson, MembersSchemaFormsAndMetadata) {
  const std::string current = R"({"version":2,"kind":"velmora.project"})";
  const struct {
    std::string input;
    std::string expected;
  } cases[] = {
      {project_with(R"("schema": 2, "metadata": {},)"), written_project(current, "{}")},
      {project_with(R"("schema_version": 2, "metadata": {},)"), written_project(current, "{}")},
      {project_with(R"("schema": {"version": 1, "kind": "", "extensions": []}, "metadata": {},)"),
       written_project(R"({"version":1,"kind":""})", "{}")},
      {project_with(R"("schema": [2, "velmora.project", ["x"]], "metadata": {"author": null},)"),
       written_project(R"({"version":2,"kind":"velmora.project","extensions":["x"]})", "{}")},
      {project_with(R"("schema": 2, "metadata": {"agent_rules": "be brief", "author": "Ana", "comment": 1},)"),
       written_project(current, R"({"author":"Ana","agent_rules":"be brief"})")},
      {project_with(R"("schema": 2, "schema_version": 2, "metadata": {},)"), "duplicate field `schema`"},
      {project_with(R"("schema": 2,)"), "missing field `metadata`"},
      {project_with(R"("metadata": {},)"), "missing field `schema`"},
      {project_with(R"("schema": 2, "metadata": {"description": null},)"), "invalid type: null, expected a string"},
      {project_with(R"("schema": "2", "metadata": {},)"), "data did not match any variant of untagged enum Repr"},
      {project_with(R"("schema": {"version": 2}, "metadata": {},)"),
       "data did not match any variant of untagged enum Repr"},
      // A key given twice in one object keeps its later value.
      {project_with(R"("schema": 2, "metadata": {}, "id": -1,)"), written_project(current, "{}")},
      {fmt::format(R"([2, -1, "P", {{}}, [], {}])", kTimeline), "invalid value: integer `-1`, expected u64"},
      {fmt::format(R"([2, 7, "P", {{}}, [], {}])", kTimeline), written_project(current, "{}")},
      {fmt::format(R"([2, 7, "P", {{}}, []])"), "invalid length 5, expected struct Project with 6 elements"},
      {fmt::format(R"([2, 7, "P", {{}}, [], {}, 1])", kTimeline), "invalid length 7, expected fewer elements in array"},
      {"null", "invalid type: null, expected struct Project"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(reread(c.input, kRead, kWrite), c.expected);
  }
}

TEST(ProjectJson, ReadingTheIdRaisesTheProjectCounterEvenWhenTheRestFails) {
  const std::uint64_t id = ProjectId::counter().load() + 40;
  auto bad = read_project(parse(fmt::format(R"({{"id": {}, "schema": 2}})", id)));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "missing field `name`");
  EXPECT_EQ(ProjectId::counter().load(), id + 1);

  // A smaller id leaves the counter where it is.
  ASSERT_TRUE(read_project(parse(fmt::format(R"({{"schema": 2, "id": 3, "name": "", "metadata": {{}}, "media": [],
                                                 "timeline": {}}})",
                                             kTimeline))));
  EXPECT_EQ(ProjectId::counter().load(), id + 1);
  auto fresh = ProjectId::next();
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->value(), id + 1);
}

TEST(ProjectJson, MediaPathThatIsNotUtf8FailsTheWrite) {
  Project p;
  p.media.emplace(MediaId(1), MediaSource{MediaId(1), "ok.mp4", 1, 1, {24, 1}, {1, {24, 1}}, false, false});
  p.media.emplace(MediaId(2), MediaSource{MediaId(2), "\xc3(.mp4", 1, 1, {24, 1}, {1, {24, 1}}, false, false});
  std::string out;
  core::json::Writer w(out);
  auto r = write_project(w, p);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "path contains invalid UTF-8 characters");
}

}  // namespace
}  // namespace velmora::models
