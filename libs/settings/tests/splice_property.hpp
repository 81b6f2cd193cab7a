#pragma once
// Random edits of random TOML files, shared by the property test and the
// fuzz target: a file is built from varied headers, values, comments and
// spacing, edited through the splicing document, and the result must parse,
// hold every edited value, and keep every line no edit touched, in order.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <toml++/toml.h>

#include "toml_edit.hpp"

namespace velmora::settings::splice_property {

using toml_edit::Path;

class Source {
 public:
  virtual ~Source() = default;
  // A number in [0, n).
  virtual std::uint32_t below(std::uint32_t n) = 0;
  bool chance(std::uint32_t one_in) { return below(one_in) == 0; }
  template <typename T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(N)];
  }
};

struct Line {
  std::string text;
  Path owner;  // the table or key the line belongs to
};

inline const Path kTables[] = {{"ai"},
                               {"appearance"},
                               {"storage"},
                               {"storage", "paths"},
                               {"providers"},
                               {"providers", "fal"},
                               {"providers", "my provider"},
                               {"cloud"},
                               {"account"},
                               {"extra"},
                               {"extra", "deep"}};
inline const char* const kKeys[] = {"base_url",           "model", "source", "api_key", "theme",     "root",
                                    "download_quota_mib", "luts",  "x",      "y-z",     "quoted key"};

inline std::string key_text(Source& src, const std::string& name) {
  if (name == "quoted key" || name == "my provider") return src.chance(2) ? "\"" + name + "\"" : "'" + name + "'";
  if (src.chance(6)) return "\"" + name + "\"";
  return name;
}

inline std::string path_text(Source& src, const Path& path) {
  std::string out;
  for (const std::string& part : path) {
    if (!out.empty()) out += src.chance(4) ? " . " : ".";
    out += key_text(src, part);
  }
  return out;
}

inline std::vector<std::string> value_lines(Source& src, int& n) {
  ++n;
  switch (src.below(12)) {
    case 0: return {fmt::format("\"s{}\"", n)};
    case 1: return {fmt::format("'l\\{}'", n)};
    case 2: return {"\"\"\"", fmt::format("m{} \"q\"", n), "\"\"\""};
    case 3: return {fmt::format("'''x{}''''", n)};
    case 4: return {fmt::format("{}", n)};
    case 5: return {fmt::format("{}.5", n)};
    case 6: return {"true"};
    case 7: return {fmt::format("[1, {}]", n)};
    case 8: return {"[", fmt::format("  \"a{}\", # c{}", n, n), "  \"b\",", "]"};
    case 9: return {fmt::format("{{ k = {}, s = \"}}\" }}", n)};
    case 10: return {fmt::format("1979-05-{:02} 07:32:00", n % 28 + 1)};
    default: return {fmt::format("\"esc\\\"\\\\\\u00e9{}\"", n)};
  }
}

inline void add_key_value(Source& src, std::vector<Line>& lines, const Path& table, const std::string& key, int& n) {
  Path owner = table;
  owner.push_back(key);
  std::vector<std::string> value = value_lines(src, n);
  static const char* const kEquals[] = {" = ", "=", "   =  ", " =\t"};
  value.front() = std::string(src.chance(5) ? "  " : "") + key_text(src, key) + src.pick(kEquals) + value.front();
  if (src.chance(3)) value.back() += fmt::format("  # k{}", ++n);
  for (std::string& text : value) lines.push_back(Line{std::move(text), owner});
}

inline std::vector<Line> random_file(Source& src) {
  std::vector<Line> lines;
  int n = 0;
  if (src.chance(2)) lines.push_back(Line{"# settings", {}});
  if (src.chance(2)) add_key_value(src, lines, {}, "title", n);
  // Tables as sections, in random order; some top-level names as inline values instead.
  std::vector<Path> order;
  for (const Path& t : kTables) {
    if (src.chance(3)) continue;
    order.insert(order.begin() + src.below(static_cast<std::uint32_t>(order.size() + 1)), t);
  }
  for (const char* top : {"cloud", "account"}) {
    bool used = false;
    for (const Path& t : order) used = used || t.front() == top;
    if (!used && src.chance(2)) {
      lines.push_back(Line{fmt::format("{} = {{ base_url = \"u{}\" }}", top, ++n), {top}});
    }
  }
  for (const Path& table : order) {
    if (src.chance(3)) lines.push_back(Line{"", table});
    std::string header = "[" + path_text(src, table) + "]";
    if (src.chance(4)) header = "[ " + path_text(src, table) + " ]";
    if (src.chance(4)) header += fmt::format("  # h{}", ++n);
    lines.push_back(Line{header, table});
    std::vector<std::string> used;
    const std::uint32_t count = src.below(5);
    for (std::uint32_t k = 0; k < count; ++k) {
      switch (src.below(4)) {
        case 0: lines.push_back(Line{fmt::format("# c{}", ++n), table}); break;
        case 1: lines.push_back(Line{"", table}); break;
        default: {
          const std::string key = src.pick(kKeys);
          if (std::find(used.begin(), used.end(), key) != used.end()) break;
          used.push_back(key);
          add_key_value(src, lines, table, key, n);
        }
      }
    }
  }
  return lines;
}

inline bool starts_with(const Path& path, const Path& prefix) {
  return path.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

inline const toml::node* find(const toml::table& root, const Path& path) {
  const toml::node* node = &root;
  for (const std::string& part : path) {
    const toml::table* table = node->as_table();
    if (table == nullptr) return nullptr;
    node = table->get(part);
    if (node == nullptr) return nullptr;
  }
  return node;
}

struct Removed {};
using Expected = std::variant<std::string, std::int64_t, Removed>;

inline std::string random_string(Source& src) {
  static const char* const kPieces[] = {"a", "Z", " ", "\"", "\\", "\t", "é", "\x01", "'", "#", "=", "[x]", "\n", "ü"};
  std::string out;
  const std::uint32_t length = src.below(6);
  for (std::uint32_t k = 0; k < length; ++k) out += src.pick(kPieces);
  return out;
}

// Builds a file, edits it, and returns a description of the first broken
// property, or nothing.
inline std::string check_random_edits(Source& src) {
  const std::vector<Line> lines = random_file(src);
  std::string text;
  for (const Line& line : lines) text += line.text + "\n";
  if (src.chance(8) && !text.empty()) text.pop_back();  // no final line feed
  auto doc = toml_edit::Document::parse(text);
  if (!doc) return "generated file refused: " + doc.error() + "\n" + text;

  std::vector<Path> touched;
  std::map<Path, Expected> expected;
  const auto forget_below = [&](const Path& p, bool including) {
    for (auto it = expected.begin(); it != expected.end();) {
      const bool below = starts_with(it->first, p) && (including || it->first.size() > p.size());
      it = below ? expected.erase(it) : std::next(it);
    }
  };
  const std::uint32_t ops = 1 + src.below(6);
  for (std::uint32_t op = 0; op < ops; ++op) {
    Path table = src.chance(8) ? Path{} : src.pick(kTables);
    for (std::size_t depth = 1; depth <= table.size(); ++depth) {
      const Path prefix(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(depth));
      const Path parent(prefix.begin(), prefix.end() - 1);
      const bool replaces = doc->kind(parent, prefix.back()) != toml_edit::EntryKind::Table;
      if (auto r = doc->ensure_table(prefix); !r) return "ensure_table failed: " + r.error();
      if (replaces) {
        touched.push_back(prefix);
        forget_below(prefix, true);
      }
    }
    std::string key = src.pick(kKeys);
    if (table.empty()) key = src.pick(kTables).front();
    if (table == Path{"storage"} && src.chance(4)) key = "paths";
    Path target = table;
    target.push_back(key);
    touched.push_back(target);
    forget_below(target, true);
    std::expected<void, std::string> r;
    switch (src.below(3)) {
      case 0: {
        std::string value = random_string(src);
        r = doc->set_string(table, key, value);
        expected[target] = value;
        break;
      }
      case 1: {
        const std::int64_t value = static_cast<std::int64_t>(src.below(100000)) - 50000;
        r = doc->set_integer(table, key, value);
        expected[target] = value;
        break;
      }
      default: r = doc->remove(table, key); expected[target] = Removed{};
    }
    if (!r) return "edit failed: " + r.error();
  }

  const std::string out = doc->render();
  toml::table parsed;
  try {
    parsed = toml::parse(out);
  } catch (const toml::parse_error& e) {
    return fmt::format("result does not parse ({})\n--- before\n{}--- after\n{}", e.description(), text, out);
  }
  for (const auto& [path, value] : expected) {
    const toml::node* node = find(parsed, path);
    bool ok = false;
    if (const auto* s = std::get_if<std::string>(&value)) {
      ok = node != nullptr && node->is_string() && node->as_string()->get() == *s;
    } else if (const auto* i = std::get_if<std::int64_t>(&value)) {
      ok = node != nullptr && node->is_integer() && node->as_integer()->get() == *i;
    } else {
      ok = node == nullptr;
    }
    if (!ok) {
      std::string where;
      for (const std::string& part : path) where += "." + part;
      return fmt::format("edited value {} not held\n--- before\n{}--- after\n{}", where, text, out);
    }
  }
  // Untouched lines come back unchanged and in order.
  std::vector<std::string> out_lines;
  for (std::size_t at = 0; at <= out.size();) {
    const std::size_t end = std::min(out.find('\n', at), out.size());
    out_lines.push_back(out.substr(at, end - at));
    at = end + 1;
  }
  std::size_t next = 0;
  for (const Line& line : lines) {
    bool edited = false;
    for (const Path& t : touched) edited = edited || starts_with(line.owner, t);
    if (edited) continue;
    while (next < out_lines.size() && out_lines[next] != line.text) ++next;
    if (next == out_lines.size()) {
      return fmt::format("untouched line lost: '{}'\n--- before\n{}--- after\n{}", line.text, text, out);
    }
    ++next;
  }
  return {};
}

}  // namespace velmora::settings::splice_property
