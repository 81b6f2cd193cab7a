#pragma once
// Whole-record comparison for tests: every field of two records, nested
// records and list rows included, flattened to "path = value" lines, so a
// failure names each field that differs.

#include <string>
#include <type_traits>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "projection/records.hpp"

namespace velmora::projection::testing {

struct Flattener {
  std::string prefix;
  std::vector<std::string>* out;

  template <typename T>
  void operator()(std::string_view name, const T& value) const {
    std::string path = prefix;
    if (!name.empty()) path = prefix.empty() ? std::string(name) : prefix + "." + std::string(name);
    if constexpr (std::is_same_v<T, Text>) {
      out->push_back(fmt::format("{} = \"{}\"", path, value.view()));
    } else if constexpr (std::is_same_v<T, bool>) {
      out->push_back(fmt::format("{} = {}", path, value));
    } else if constexpr (std::is_enum_v<T>) {
      out->push_back(fmt::format("{} = {}", path, static_cast<int>(value)));
    } else if constexpr (std::is_arithmetic_v<T>) {
      out->push_back(fmt::format("{} = {}", path, value));
    } else if constexpr (std::is_same_v<T, Color>) {
      out->push_back(fmt::format("{} = rgba({}, {}, {}, {})", path, value.r, value.g, value.b, value.a));
    } else if constexpr (std::is_same_v<T, Image>) {
      out->push_back(fmt::format("{} = image({})", path, value.empty() ? "empty" : "set"));
    } else if constexpr (requires { value.items(); }) {
      out->push_back(fmt::format("{}.size = {}", path, value.size()));
      for (std::size_t i = 0; i < value.size(); ++i) Flattener{fmt::format("{}[{}]", path, i), out}("", value[i]);
    } else {
      visit_fields(value, Flattener{path, out});
    }
  }
};

template <typename Record>
std::vector<std::string> flatten(const Record& record) {
  std::vector<std::string> lines;
  visit_fields(record, Flattener{"", &lines});
  return lines;
}

// Both records hold the same value in every field.
template <typename Record>
void expect_same_record(const Record& expected, const Record& actual) {
  const std::vector<std::string> want = flatten(expected);
  const std::vector<std::string> got = flatten(actual);
  ASSERT_EQ(want.size(), got.size()) << "records differ in shape";
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(want[i], got[i]);
}

}  // namespace velmora::projection::testing
