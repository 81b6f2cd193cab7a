#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "velmora/core/json.hpp"

namespace velmora::core::json {
namespace {

TEST(JsonValue, BuiltScalarsKeepTheirKind) {
  EXPECT_EQ(Value().kind(), Kind::Null);
  EXPECT_EQ(Value(nullptr).kind(), Kind::Null);
  EXPECT_EQ(Value(false).kind(), Kind::Bool);
  EXPECT_EQ(Value(3).kind(), Kind::Integer);
  EXPECT_EQ(Value(3U).kind(), Kind::Integer);
  EXPECT_EQ(Value(3.0F).kind(), Kind::Float);
  EXPECT_EQ(Value("s").kind(), Kind::String);
  EXPECT_NE(Value(1), Value(1.0));

  EXPECT_EQ(Value(std::numeric_limits<std::int64_t>::min()).as_i64(), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(Value(std::numeric_limits<std::int64_t>::min()).as_u64(), std::nullopt);
  EXPECT_EQ(Value(std::numeric_limits<std::uint64_t>::max()).as_i64(), std::nullopt);
  EXPECT_EQ(Value(std::int8_t{-7}).as_i64(), -7);
  EXPECT_EQ(Value::integer(true, 0), Value(0));
  EXPECT_EQ(Value::integer(true, std::numeric_limits<std::uint64_t>::max()).as_i64(),
            std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(Value("x").as_f64(), std::nullopt);
}

TEST(JsonValue, ObjectEditsKeepKeysSortedAndUnique) {
  Object o;
  o.insert_or_assign("project", Value(Object{}));
  o.insert_or_assign("version", Value(1));
  o.insert_or_assign("app", Value("x"));
  o.insert_or_assign("version", Value(2));
  o["new"] = Value(true);
  std::string keys;
  for (const Member& m : o) (keys += m.key()) += ",";
  EXPECT_EQ(keys, "app,new,project,version,");
  EXPECT_EQ(o.find("version")->as_i64(), 2);
  EXPECT_EQ(o.find("missing"), nullptr);

  std::optional<Value> project = o.remove("project");
  ASSERT_TRUE(project.has_value());
  EXPECT_TRUE(project->is_object());
  EXPECT_FALSE(o.contains("project"));
  EXPECT_EQ(o.remove("project"), std::nullopt);
  EXPECT_EQ(o.size(), 3U);
}

TEST(JsonValue, CopiesAreDeepAndMovesLeaveNull) {
  auto parsed = parse(R"({"a": [1, {"b": "text long enough to live on the heap"}]})");
  ASSERT_TRUE(parsed.has_value());
  Value copy = *parsed;
  EXPECT_EQ(copy, *parsed);
  copy.find("a")->as_array()[1].as_object()["b"] = Value(5);
  EXPECT_NE(copy, *parsed);
  EXPECT_EQ(parsed->find("a")->as_array()[1].find("b")->as_string(), "text long enough to live on the heap");

  Value moved = std::move(copy);
  EXPECT_TRUE(copy.is_null());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(moved.find("a")->as_array()[1].find("b")->as_i64(), 5);
}

TEST(JsonValue, AssigningAPartOfItselfIsSafe) {
  // Unwrapping an envelope replaces a value by one of its own members.
  auto v = parse(R"({"project": {"id": 1, "name": "a name that does not fit inline"}, "version": 1})");
  ASSERT_TRUE(v.has_value());
  *v = std::move(*v->find("project"));
  EXPECT_EQ(v->find("name")->as_string(), "a name that does not fit inline");

  auto list = parse(R"([["inner", "values", "here"], 2])");
  ASSERT_TRUE(list.has_value());
  *list = list->as_array()[0];
  EXPECT_EQ(list->as_array().size(), 3U);
  EXPECT_EQ(list->as_array()[2].as_string(), "here");
}

}  // namespace
}  // namespace velmora::core::json
