#pragma once
// Helpers shared by the record JSON tests: parsing, writing, and the two
// checks every record goes through (outcome of a read, round trip).

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "json/param_json.hpp"
#include "velmora/core/json.hpp"
#include "velmora/models/param.hpp"

namespace velmora::models::json_test {

inline core::json::Value parse(std::string_view text) {
  auto v = core::json::parse(text);
  if (!v) {
    ADD_FAILURE() << "test input does not parse: " << v.error().text() << "\n" << text;
    return {};
  }
  return std::move(*v);
}

// The text a writer gives for `value`, or "write failed: " and its message.
template <typename T, typename Write>
std::string write_text(const T& value, Write&& write, core::json::Layout layout = core::json::Layout::Compact) {
  std::string out;
  core::json::Writer w(out, layout);
  write(w, value);
  if (auto s = w.status(); !s) return "write failed: " + s.error().message();
  return out;
}

// The refusal of a parameter in none of its forms.
inline const std::string kMismatch(kParamMismatch);

// Pretty text, or "write failed: " and the writer's message.
template <typename T, typename Write>
std::string pretty(const T& value, Write write) {
  return write_text(value, write, core::json::Layout::Pretty);
}

// Whether a written text is the refusal of a non-finite number.
inline bool write_fails(const std::string& text) {
  return text.starts_with("write failed: cannot write the non-finite");
}

inline Param<float> constant(float f) { return Param<float>::constant(f); }

// A text a reader refuses, and its exact message.
struct Refusal {
  std::string_view text;
  std::string_view message;
};

template <typename Read>
void expect_refusals(Read read, std::initializer_list<Refusal> cases) {
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = read(parse(c.text));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), c.message);
  }
}

// What reading `text` gives, as the compact text the writer makes of it, or
// the reader's message. Comparing canonical texts keeps the tables short.
template <typename Read, typename Write>
std::string reread(std::string_view text, Read&& read, Write&& write) {
  auto r = read(parse(text));
  if (!r) return r.error().message();
  return write_text(*r, write);
}

// Writing, reading back and writing again gives an equal record and the same
// bytes, in both layouts.
template <typename T, typename Read, typename Write>
void expect_round_trip(const T& value, Read&& read, Write&& write) {
  for (const auto layout : {core::json::Layout::Pretty, core::json::Layout::Compact}) {
    const std::string first = write_text(value, write, layout);
    SCOPED_TRACE(first);
    auto back = read(parse(first));
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_TRUE(*back == value);
    EXPECT_EQ(write_text(*back, write, layout), first);
  }
}

}  // namespace velmora::models::json_test
