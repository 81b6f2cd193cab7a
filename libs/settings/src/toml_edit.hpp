#pragma once
// An editable TOML document that keeps the text it was read from: the file is
// split into lines (table headers, key/value lines with their value's span,
// comments and blank lines), and edits replace, insert or drop whole lines or
// one value's text. Everything not edited renders back byte for byte.
//
// Tables made of dotted keys ("ai.model = ..." or "paths.luts = ..." inside
// [storage]) cannot be edited line-wise without rewriting the user's layout,
// so every edit that touches one is refused with a message instead.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::settings::toml_edit {

// A table's place: {} is the document itself, {"storage", "paths"} is
// [storage.paths].
using Path = std::vector<std::string>;

enum class EntryKind : std::uint8_t {
  Absent,
  Table,  // a bracketed header, or a table implied by a deeper header
  DottedTable,
  InlineTable,
  ArrayOfTables,
  String,
  Integer,
  OtherValue,
};

class Document {
 public:
  Document() = default;

  // The parser's message ("... at line L column C") when `text` is not TOML.
  static std::expected<Document, std::string> parse(std::string_view text);

  [[nodiscard]] std::string render() const;

  // What `key` holds in the table at `table` (which must be a table).
  [[nodiscard]] EntryKind kind(const Path& table, std::string_view key) const;
  [[nodiscard]] std::optional<std::string> string_value(const Path& table, std::string_view key) const;
  [[nodiscard]] std::optional<std::int64_t> integer_value(const Path& table, std::string_view key) const;
  // The table's entries in the order they first appear.
  [[nodiscard]] std::vector<std::string> keys(const Path& table) const;
  [[nodiscard]] bool is_empty(const Path& table) const;

  // Makes `table` (its parent already a table) a table section, replacing any
  // value, inline table or array of tables held there with an empty table.
  std::expected<void, std::string> ensure_table(const Path& table);
  // Gives `key` the value, in place when it exists, at the end of the table
  // otherwise. An equal value leaves the line as it was.
  std::expected<void, std::string> set_string(const Path& table, std::string_view key, std::string_view value);
  std::expected<void, std::string> set_integer(const Path& table, std::string_view key, std::int64_t value);
  // Drops a value or a whole table section (with the tables inside it).
  std::expected<void, std::string> remove(const Path& table, std::string_view key);

 private:
  enum class ItemKind : std::uint8_t { Trivia, Header, ArrayHeader, KeyValue };
  struct Item {
    ItemKind kind = ItemKind::Trivia;
    std::string text;  // the item's bytes, line ending included
    Path key;          // header path, or the key of a key/value line
    std::size_t value_begin = 0;
    std::size_t value_end = 0;
  };

  static std::expected<std::vector<Item>, std::string> scan(std::string_view text);

  [[nodiscard]] std::expected<void, std::string> check_editable(const Path& table) const;
  // Index of the table's own header, -1 for the document, nullopt when the
  // table has no header of its own.
  [[nodiscard]] std::optional<std::ptrdiff_t> section_of(const Path& table) const;
  [[nodiscard]] std::size_t section_end(std::ptrdiff_t section) const;
  [[nodiscard]] std::optional<std::size_t> find_value(const Path& table, std::string_view key) const;
  [[nodiscard]] std::string_view value_text(std::size_t item) const;
  std::expected<void, std::string> set_literal(const Path& table, std::string_view key, std::string literal,
                                               EntryKind kind, std::string_view equal_to_string,
                                               std::optional<std::int64_t> equal_to_integer);
  void remove_sections_under(const Path& prefix);
  void append_header(const Path& table);
  std::ptrdiff_t ensure_own_section(const Path& table);
  void insert_line(std::size_t at, Item item);

  std::vector<Item> items_;
  std::set<Path> dotted_;
  std::string newline_ = "\n";
};

// `name` as a TOML key: bare when it can be, quoted otherwise.
std::string format_key(std::string_view name);
// `value` as a TOML basic string with its quotes.
std::string format_string(std::string_view value);

}  // namespace velmora::settings::toml_edit
