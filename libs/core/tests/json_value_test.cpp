#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

TEST(JsonValue, ArrayEdits) {
  Array a{1, "two", Array{3}};
  for (int i = 0; i < 10; ++i) a.push_back(a[1]);  // its own element, while the block grows
  a.emplace_back("a string long enough to be kept apart");
  a.erase(a.begin());
  a.pop_back();
  ASSERT_EQ(a.size(), 12U);
  EXPECT_EQ(a[0].as_string(), "two");
  EXPECT_EQ(a[1], Value(Array{3}));
  EXPECT_EQ(a.back().as_string(), "two");
  Array copy = a;
  a.clear();
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(copy.size(), 12U);
  EXPECT_NE(Value(a), Value(copy));
}

TEST(JsonValue, PartsOfAParsedTreeOutliveIt) {
  // Enough containers to fill many of the parser's blocks of memory.
  std::string text = "[";
  for (int i = 0; i < 20000; ++i) {
    text += fmt::format(R"({}{{"id": {}, "name": "member name number {}", "tags": [1, 2]}})", i > 0 ? "," : "", i, i);
  }
  text += "]";
  auto tree = parse(text);
  ASSERT_TRUE(tree.has_value());
  Array& all = tree->as_array();
  Value first = std::move(all[0]);
  const Value last = all.back();
  Array left;
  Array right;
  for (int i = 1; i < 20000; ++i) (i % 2 == 0 ? left : right).push_back(std::move(all[static_cast<std::size_t>(i)]));
  *tree = Value();

  // Edits on containers the parser made.
  first.as_object().insert_or_assign("added", Value("x"));
  Array& tags = first.find("tags")->as_array();
  tags.push_back(tags[0]);
  first.as_object().remove("id");
  EXPECT_EQ(*to_compact(first), R"({"added":"x","name":"member name number 0","tags":[1,2,1]})");

  // The two halves freed on two threads at once.
  std::thread a([held = std::move(left)]() mutable { held = Array(); });
  std::thread b([held = std::move(right)]() mutable { held.clear(); });
  a.join();
  b.join();
  EXPECT_EQ(last.find("name")->as_string(), "member name number 19999");
}

TEST(JsonValue, SmallDocumentsReuseMemoryWithoutSharingIt) {
  // A freed tree's memory serves the next parse; trees alive at the same
  // time never share it, whichever thread parsed or frees them.
  const auto doc = [](int i) { return fmt::format(R"({{"list":[{},{{"k":"v{}"}}],"n":{}}})", i, i, i); };
  std::vector<Value> alive;
  for (int i = 0; i < 200; ++i) {
    auto tree = parse(doc(i));
    ASSERT_TRUE(tree.has_value());
    if (i % 3 == 0) alive.push_back(std::move(*tree));
  }
  Value from_thread;
  std::thread([&] { from_thread = *parse(doc(1000)); }).join();
  for (std::size_t j = 0; j < alive.size(); ++j) EXPECT_EQ(*to_compact(alive[j]), doc(static_cast<int>(j * 3)));
  alive.clear();
  auto after = parse(doc(2000));
  EXPECT_EQ(*to_compact(from_thread), doc(1000));
  EXPECT_EQ(*to_compact(*after), doc(2000));
}

}  // namespace
}  // namespace velmora::core::json
