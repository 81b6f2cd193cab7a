#include "toml_edit.hpp"

#include <fmt/format.h>

#include <toml++/toml.h>
#include <algorithm>
#include <memory>
#include <utility>

#include "velmora/core/json_write.hpp"

namespace velmora::settings::toml_edit {

namespace {

std::string join(const Path& path) {
  std::string out;
  for (const std::string& part : path) {
    if (!out.empty()) out += '.';
    out += format_key(part);
  }
  return out;
}

bool starts_with(const Path& path, const Path& prefix) {
  return path.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

Path child(const Path& table, std::string_view key) {
  Path out = table;
  out.emplace_back(key);
  return out;
}

// A line-level reader of text the TOML parser has already accepted; it only
// has to find where headers, keys and values begin and end. Anything it does
// not understand makes the document uneditable rather than guessed at.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : t_(text) {}

  [[nodiscard]] bool at_end() const { return i_ >= t_.size(); }
  [[nodiscard]] std::size_t pos() const { return i_; }
  [[nodiscard]] char peek(std::size_t ahead = 0) const { return i_ + ahead < t_.size() ? t_[i_ + ahead] : '\0'; }
  void advance(std::size_t n = 1) { i_ += n; }
  [[nodiscard]] bool looking_at(std::string_view s) const { return t_.substr(i_).starts_with(s); }

  void skip_blanks() {
    while (peek() == ' ' || peek() == '\t') ++i_;
  }
  void skip_comment() {
    if (peek() != '#') return;
    while (!at_end() && t_[i_] != '\n') ++i_;
  }
  bool newline() {
    if (peek() == '\n') {
      ++i_;
      return true;
    }
    if (peek() == '\r' && peek(1) == '\n') {
      i_ += 2;
      return true;
    }
    return false;
  }
  // Blanks, a comment, then the end of the line or of the text.
  bool end_of_line() {
    skip_blanks();
    skip_comment();
    if (peek() == '\r' && i_ + 1 == t_.size()) ++i_;
    return at_end() || newline();
  }

  std::optional<Path> key_path() {
    Path path;
    for (;;) {
      skip_blanks();
      std::optional<std::string> part = key_part();
      if (!part) return std::nullopt;
      path.push_back(std::move(*part));
      skip_blanks();
      if (peek() != '.') return path;
      ++i_;
    }
  }

  bool value() {
    if (++depth_ > 256) return false;
    const bool ok = value_inner();
    --depth_;
    return ok;
  }

 private:
  static bool is_bare(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  }
  static int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  std::optional<std::string> key_part() {
    std::string out;
    if (peek() == '"') {
      ++i_;
      for (;;) {
        if (at_end() || t_[i_] == '\n') return std::nullopt;
        const char c = t_[i_++];
        if (c == '"') return out;
        if (c != '\\') {
          out += c;
          continue;
        }
        const char e = peek();
        ++i_;
        switch (e) {
          case 'b': out += '\b'; break;
          case 't': out += '\t'; break;
          case 'n': out += '\n'; break;
          case 'f': out += '\f'; break;
          case 'r': out += '\r'; break;
          case '"': out += '"'; break;
          case '\\': out += '\\'; break;
          case 'u':
          case 'U': {
            const std::size_t digits = e == 'u' ? 4 : 8;
            std::uint32_t cp = 0;
            for (std::size_t k = 0; k < digits; ++k) {
              const int h = hex(peek());
              if (h < 0) return std::nullopt;
              cp = cp * 16 + static_cast<std::uint32_t>(h);
              ++i_;
            }
            if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
            core::json::append_utf8(out, cp);
            break;
          }
          default: return std::nullopt;
        }
      }
    }
    if (peek() == '\'') {
      ++i_;
      for (;;) {
        if (at_end() || t_[i_] == '\n') return std::nullopt;
        const char c = t_[i_++];
        if (c == '\'') return out;
        out += c;
      }
    }
    while (!at_end() && is_bare(t_[i_])) out += t_[i_++];
    if (out.empty()) return std::nullopt;
    return out;
  }

  // Closing delimiter of a multi-line string: three quotes, and up to two
  // more that still belong to the content.
  bool close_multiline(char quote) {
    std::size_t q = i_;
    while (q < t_.size() && t_[q] == quote) ++q;
    if (q - i_ > 5) return false;
    i_ = q;
    return true;
  }

  void skip_space_and_comments() {
    for (;;) {
      skip_blanks();
      skip_comment();
      if (!newline()) return;
    }
  }

  bool value_inner() {
    if (looking_at("\"\"\"")) {
      i_ += 3;
      for (;;) {
        if (at_end()) return false;
        if (t_[i_] == '\\') {
          i_ += 2;
          continue;
        }
        if (looking_at("\"\"\"")) return close_multiline('"');
        ++i_;
      }
    }
    if (looking_at("'''")) {
      i_ += 3;
      for (;;) {
        if (at_end()) return false;
        if (looking_at("'''")) return close_multiline('\'');
        ++i_;
      }
    }
    if (peek() == '"' || peek() == '\'') return key_part().has_value();
    if (peek() == '[') {
      ++i_;
      for (;;) {
        skip_space_and_comments();
        if (peek() == ']') {
          ++i_;
          return true;
        }
        if (!value()) return false;
        skip_space_and_comments();
        if (peek() == ',') {
          ++i_;
          continue;
        }
        if (peek() != ']') return false;
        ++i_;
        return true;
      }
    }
    if (peek() == '{') {
      ++i_;
      skip_blanks();
      if (peek() == '}') {
        ++i_;
        return true;
      }
      for (;;) {
        if (!key_path()) return false;
        if (peek() != '=') return false;
        ++i_;
        skip_blanks();
        if (!value()) return false;
        skip_blanks();
        if (peek() == ',') {
          ++i_;
          continue;
        }
        if (peek() != '}') return false;
        ++i_;
        return true;
      }
    }
    const auto stops = [](char c) {
      return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == ']' || c == '}' || c == '#';
    };
    const std::size_t start = i_;
    while (!at_end() && !stops(t_[i_])) ++i_;
    // A date and a time may be separated by one space: 1979-05-27 07:32:00.
    const std::string_view word = t_.substr(start, i_ - start);
    if (word.size() == 10 && word[4] == '-' && word[7] == '-' && peek() == ' ' && peek(1) >= '0' && peek(1) <= '9' &&
        peek(2) >= '0' && peek(2) <= '9' && peek(3) == ':') {
      ++i_;
      while (!at_end() && !stops(t_[i_])) ++i_;
    }
    return i_ > start;
  }

  std::string_view t_;
  std::size_t i_ = 0;
  int depth_ = 0;
};

// A single value read by the real parser, as the value of the key "v".
std::optional<toml::table> parse_value(std::string_view text) {
  std::string doc = "v = ";
  doc.append(text);
  try {
    return toml::parse(doc);
  } catch (const toml::parse_error&) {
    return std::nullopt;
  }
}

}  // namespace

std::string format_key(std::string_view name) {
  const bool bare = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
  return bare ? std::string(name) : format_string(name);
}

std::string format_string(std::string_view value) {
  std::string out = "\"";
  for (const char c : value) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          out += fmt::format("\\u{:04X}", static_cast<unsigned>(static_cast<unsigned char>(c)));
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

std::expected<std::vector<Document::Item>, std::string> Document::scan(std::string_view text) {
  std::vector<Item> items;
  Scanner s(text);
  const auto unsupported = [&](std::size_t at) {
    return std::unexpected(fmt::format("the layout near byte {} is not understood by the editor", at));
  };
  if (s.looking_at("\xEF\xBB\xBF")) {
    s.advance(3);
    items.push_back(Item{.text = std::string(text.substr(0, 3))});
  }
  while (!s.at_end()) {
    const std::size_t start = s.pos();
    Item item;
    s.skip_blanks();
    if (s.at_end() || s.peek() == '#' || s.peek() == '\n' || s.peek() == '\r') {
      if (!s.end_of_line()) return unsupported(s.pos());
    } else if (s.peek() == '[') {
      const bool array = s.peek(1) == '[';
      s.advance(array ? 2 : 1);
      auto path = s.key_path();
      if (!path || s.peek() != ']') return unsupported(s.pos());
      s.advance();
      if (array) {
        if (s.peek() != ']') return unsupported(s.pos());
        s.advance();
      }
      if (!s.end_of_line()) return unsupported(s.pos());
      item.kind = array ? ItemKind::ArrayHeader : ItemKind::Header;
      item.key = std::move(*path);
    } else {
      auto path = s.key_path();
      if (!path || s.peek() != '=') return unsupported(s.pos());
      s.advance();
      s.skip_blanks();
      item.value_begin = s.pos() - start;
      if (!s.value()) return unsupported(s.pos());
      item.value_end = s.pos() - start;
      if (!s.end_of_line()) return unsupported(s.pos());
      item.kind = ItemKind::KeyValue;
      item.key = std::move(*path);
    }
    item.text = std::string(text.substr(start, s.pos() - start));
    items.push_back(std::move(item));
  }
  return items;
}

std::expected<Document, std::string> Document::parse(std::string_view text) {
  try {
    (void)toml::parse(text);
  } catch (const toml::parse_error& e) {
    return std::unexpected(
        fmt::format("{} at line {} column {}", e.description(), e.source().begin.line, e.source().begin.column));
  }
  auto items = scan(text);
  if (!items) return std::unexpected(std::move(items.error()));
  Document doc;
  doc.items_ = std::move(*items);
  const std::size_t crlf = text.find("\r\n");
  const std::size_t lf = text.find('\n');
  if (crlf != std::string_view::npos && crlf + 1 == lf)
    doc.newline_.insert(doc.newline_.begin(), '\r');  // "\n" becomes "\r\n"
  Path section;
  for (const Item& item : doc.items_) {
    if (item.kind == ItemKind::Header || item.kind == ItemKind::ArrayHeader) section = item.key;
    if (item.kind != ItemKind::KeyValue || item.key.size() < 2) continue;
    Path table = section;
    for (std::size_t k = 0; k + 1 < item.key.size(); ++k) {
      table.push_back(item.key[k]);
      doc.dotted_.insert(table);
    }
  }
  // Every value the scanner delimited must read as one TOML value.
  for (std::size_t k = 0; k < doc.items_.size(); ++k) {
    if (doc.items_[k].kind == ItemKind::KeyValue && !parse_value(doc.value_text(k))) {
      return std::unexpected(fmt::format("the value of `{}` is not understood by the editor", join(doc.items_[k].key)));
    }
  }
  return doc;
}

std::string Document::render() const {
  std::string out;
  for (const Item& item : items_) out += item.text;
  return out;
}

std::string_view Document::value_text(std::size_t item) const {
  const Item& it = items_[item];
  return std::string_view(it.text).substr(it.value_begin, it.value_end - it.value_begin);
}

std::expected<void, std::string> Document::check_editable(const Path& table) const {
  Path prefix;
  for (const std::string& part : table) {
    prefix.push_back(part);
    if (dotted_.contains(prefix)) {
      return std::unexpected(
          fmt::format("table `{}` is written with dotted keys, which the editor cannot change safely", join(prefix)));
    }
  }
  return {};
}

std::optional<std::ptrdiff_t> Document::section_of(const Path& table) const {
  if (table.empty()) return -1;
  for (std::size_t k = 0; k < items_.size(); ++k) {
    if (items_[k].kind == ItemKind::Header && items_[k].key == table) return static_cast<std::ptrdiff_t>(k);
  }
  return std::nullopt;
}

std::size_t Document::section_end(std::ptrdiff_t section) const {
  std::size_t k = static_cast<std::size_t>(section + 1);
  while (k < items_.size() && items_[k].kind != ItemKind::Header && items_[k].kind != ItemKind::ArrayHeader) ++k;
  return k;
}

std::optional<std::size_t> Document::find_value(const Path& table, std::string_view key) const {
  const auto section = section_of(table);
  if (!section) return std::nullopt;
  const std::size_t end = section_end(*section);
  for (std::size_t k = static_cast<std::size_t>(*section + 1); k < end; ++k) {
    if (items_[k].kind == ItemKind::KeyValue && items_[k].key.size() == 1 && items_[k].key[0] == key) return k;
  }
  return std::nullopt;
}

EntryKind Document::kind(const Path& table, std::string_view key) const {
  const Path path = child(table, key);
  if (dotted_.contains(path)) return EntryKind::DottedTable;
  if (const auto at = find_value(table, key)) {
    const auto parsed = parse_value(value_text(*at));
    const toml::node* v = parsed ? parsed->get("v") : nullptr;
    if (v == nullptr) return EntryKind::OtherValue;
    if (v->is_table()) return EntryKind::InlineTable;
    if (v->is_string()) return EntryKind::String;
    if (v->is_integer()) return EntryKind::Integer;
    return EntryKind::OtherValue;
  }
  bool table_below = false;
  for (const Item& item : items_) {
    if (item.kind == ItemKind::ArrayHeader && item.key == path) return EntryKind::ArrayOfTables;
    if ((item.kind == ItemKind::Header || item.kind == ItemKind::ArrayHeader) && starts_with(item.key, path)) {
      table_below = true;
    }
  }
  return table_below ? EntryKind::Table : EntryKind::Absent;
}

std::optional<std::string> Document::string_value(const Path& table, std::string_view key) const {
  const auto at = find_value(table, key);
  if (!at) return std::nullopt;
  const auto parsed = parse_value(value_text(*at));
  if (!parsed) return std::nullopt;
  if (const auto* s = parsed->get_as<std::string>("v")) return s->get();
  return std::nullopt;
}

std::optional<std::int64_t> Document::integer_value(const Path& table, std::string_view key) const {
  const auto at = find_value(table, key);
  if (!at) return std::nullopt;
  const auto parsed = parse_value(value_text(*at));
  if (!parsed) return std::nullopt;
  if (const auto* i = parsed->get_as<std::int64_t>("v")) return i->get();
  return std::nullopt;
}

std::vector<std::string> Document::keys(const Path& table) const {
  std::vector<std::string> out;
  const auto add = [&](const std::string& name) {
    if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  };
  Path section;
  bool root_section = true;
  for (const Item& item : items_) {
    if (item.kind == ItemKind::Header || item.kind == ItemKind::ArrayHeader) {
      section = item.key;
      root_section = false;
      if (item.key.size() > table.size() && starts_with(item.key, table)) add(item.key[table.size()]);
    } else if (item.kind == ItemKind::KeyValue && (root_section ? table.empty() : section == table)) {
      add(item.key[0]);
    }
  }
  return out;
}

bool Document::is_empty(const Path& table) const { return keys(table).empty(); }

void Document::insert_line(std::size_t at, Item item) {
  if (at > 0) {
    std::string& before = items_[at - 1].text;
    if (!before.empty() && before.back() != '\n') before += newline_;
  }
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
}

void Document::append_header(const Path& table) {
  std::string text;
  if (!items_.empty()) {
    std::string& last = items_.back().text;
    if (!last.empty() && last.back() != '\n') last += newline_;
    const bool blank_before =
        items_.back().kind == ItemKind::Trivia && last.find_first_not_of(" \t\r\n") == std::string::npos;
    if (!blank_before) text = newline_;  // a blank line before each new table
  }
  text += '[';
  text += join(table);
  text += ']';
  text += newline_;
  items_.push_back(Item{.kind = ItemKind::Header, .text = std::move(text), .key = table});
}

std::ptrdiff_t Document::ensure_own_section(const Path& table) {
  if (const auto section = section_of(table)) return *section;
  append_header(table);
  return static_cast<std::ptrdiff_t>(items_.size() - 1);
}

void Document::remove_sections_under(const Path& prefix) {
  for (std::size_t k = 0; k < items_.size();) {
    const Item& item = items_[k];
    if ((item.kind != ItemKind::Header && item.kind != ItemKind::ArrayHeader) || !starts_with(item.key, prefix)) {
      ++k;
      continue;
    }
    // The header and its body up to the last key; comments and blank lines
    // after that lead into the next table and stay.
    const std::size_t end = section_end(static_cast<std::ptrdiff_t>(k));
    std::size_t last = k;
    for (std::size_t j = k + 1; j < end; ++j) {
      if (items_[j].kind == ItemKind::KeyValue) last = j;
    }
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(k),
                 items_.begin() + static_cast<std::ptrdiff_t>(last + 1));
  }
}

std::expected<void, std::string> Document::ensure_table(const Path& table) {
  if (auto ok = check_editable(table); !ok) return ok;
  const Path parent(table.begin(), table.end() - 1);
  switch (kind(parent, table.back())) {
    case EntryKind::Table: return {};
    case EntryKind::Absent: break;
    case EntryKind::ArrayOfTables: remove_sections_under(table); break;
    case EntryKind::DottedTable:
    case EntryKind::InlineTable:
    case EntryKind::String:
    case EntryKind::Integer:
    case EntryKind::OtherValue:
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(*find_value(parent, table.back())));
      break;
  }
  append_header(table);
  return {};
}

std::expected<void, std::string> Document::set_literal(const Path& table, std::string_view key, std::string literal,
                                                       EntryKind kind_wanted, std::string_view equal_to_string,
                                                       std::optional<std::int64_t> equal_to_integer) {
  if (auto ok = check_editable(child(table, key)); !ok) return ok;
  if (const auto at = find_value(table, key)) {
    const bool same = kind_wanted == EntryKind::String ? string_value(table, key) == equal_to_string
                                                       : integer_value(table, key) == equal_to_integer;
    if (same) return {};
    Item& item = items_[*at];
    item.text.replace(item.value_begin, item.value_end - item.value_begin, literal);
    item.value_end = item.value_begin + literal.size();
    return {};
  }
  remove_sections_under(child(table, key));
  const std::ptrdiff_t section = ensure_own_section(table);
  const std::size_t end = section_end(section);
  std::size_t at = static_cast<std::size_t>(section + 1);
  for (std::size_t j = at; j < end; ++j) {
    if (items_[j].kind == ItemKind::KeyValue) at = j + 1;
  }
  std::string name = format_key(key);
  Item item{.kind = ItemKind::KeyValue, .key = {std::string(key)}};
  item.value_begin = name.size() + 3;
  item.value_end = item.value_begin + literal.size();
  item.text = name + " = " + literal + newline_;
  insert_line(at, std::move(item));
  return {};
}

std::expected<void, std::string> Document::set_string(const Path& table, std::string_view key, std::string_view value) {
  return set_literal(table, key, format_string(value), EntryKind::String, value, std::nullopt);
}

std::expected<void, std::string> Document::set_integer(const Path& table, std::string_view key, std::int64_t value) {
  return set_literal(table, key, fmt::format("{}", value), EntryKind::Integer, {}, value);
}

std::expected<void, std::string> Document::remove(const Path& table, std::string_view key) {
  const Path path = child(table, key);
  if (auto ok = check_editable(path); !ok) return ok;
  if (const auto at = find_value(table, key)) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(*at));
  remove_sections_under(path);
  return {};
}

}  // namespace velmora::settings::toml_edit
