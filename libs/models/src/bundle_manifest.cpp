#include "velmora/models/bundle_manifest.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace velmora::models::template_bundle {
namespace {

namespace json = core::json;

constexpr std::string_view kRecord = "struct BundleManifest";
constexpr std::string_view kTooFew = "struct BundleManifest with 3 elements";
constexpr std::array<std::string_view, 3> kFields = {"format_version", "name", "min_schema_version"};

// `error` placed at byte `at` of `text`, with its line and column.
json::Error placed(json::Error error, std::string_view text, std::size_t at) {
  error.at_offset(static_cast<std::uint32_t>(std::min<std::size_t>(at, 0xFFFFFFFE)));
  error.at_position(0, 0);
  return std::move(error.locate(text));
}

json::Result<void> read_field(std::size_t field, const json::Value& v, BundleManifest& manifest) {
  if (field == 1) return json::store(manifest.name, json::read_string(v));
  return json::store(field == 0 ? manifest.format_version : manifest.min_schema_version, json::read_u32(v));
}

// ---- stepping through text the parser has accepted ----

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

std::size_t skip_space(std::string_view t, std::size_t i) {
  while (i < t.size() && is_space(t[i])) ++i;
  return i;
}

// `i` on an opening quote; the index past the closing one.
std::size_t skip_string(std::string_view t, std::size_t i) {
  for (++i; t[i] != '"'; i += t[i] == '\\' ? 2 : 1) {
  }
  return i + 1;
}

// `i` on a value's first byte; the index past its last.
std::size_t skip_value(std::string_view t, std::size_t i) {
  if (t[i] == '"') return skip_string(t, i);
  if (t[i] != '{' && t[i] != '[') {
    while (i < t.size() && !is_space(t[i]) && t[i] != ',' && t[i] != '}' && t[i] != ']') ++i;
    return i;
  }
  std::size_t depth = 0;
  for (;;) {
    const char c = t[i];
    if (c == '"') {
      i = skip_string(t, i);
      continue;
    }
    if (c == '{' || c == '[') {
      ++depth;
    } else if ((c == '}' || c == ']') && --depth == 0) {
      return i + 1;
    }
    ++i;
  }
}

// The object form. Members are taken in the order of the text, as a reader
// going through it would: the first fault met is the one reported, and a
// field given twice is refused at its second name even though the tree keeps
// only the last value.
json::Result<BundleManifest> read_object(std::string_view text, const json::Value& root) {
  BundleManifest manifest;
  std::array<bool, kFields.size()> seen{};
  std::size_t i = skip_space(text, root.offset() + 1);
  while (text[i] != '}') {
    const std::size_t key_at = i;
    i = skip_string(text, i);
    const std::string_view quoted = text.substr(key_at, i - key_at);
    const auto key = json::parse(quoted);  // decodes any escapes
    i = skip_space(text, skip_space(text, i) + 1);  // past the ':'
    const std::size_t value_at = i;
    i = skip_value(text, i);
    const auto field = std::find(kFields.begin(), kFields.end(), key->as_string()) - kFields.begin();
    if (field < std::ssize(kFields)) {
      const auto f = static_cast<std::size_t>(field);
      if (seen[f]) return std::unexpected(placed(json::duplicate_field(kFields[f]), text, key_at));
      seen[f] = true;
      // A repeated key leaves the tree its last value; this first one is read
      // from its own text.
      const json::Value* value = root.find(kFields[f]);
      std::optional<json::Value> first;
      if (value->offset() != value_at) {
        first = std::move(*json::parse(text.substr(value_at, i - value_at)));
        value = &*first;
      }
      if (auto r = read_field(f, *value, manifest); !r) {
        return std::unexpected(placed(std::move(r.error()), text, value_at));
      }
    }
    i = skip_space(text, i);
    if (text[i] == ',') i = skip_space(text, i + 1);
  }
  for (std::size_t f = 0; f < kFields.size(); ++f) {
    if (!seen[f]) return std::unexpected(placed(json::missing_field(kFields[f]), text, i));
  }
  return manifest;
}

// The array form: the three values in field order, then the length.
json::Result<BundleManifest> read_manifest_array(std::string_view text, const json::Value& root) {
  BundleManifest manifest;
  const json::Array& values = root.as_array();
  for (std::size_t f = 0; f < std::min(values.size(), kFields.size()); ++f) {
    if (auto r = read_field(f, values[f], manifest); !r) {
      return std::unexpected(placed(std::move(r.error()), text, values[f].offset()));
    }
  }
  if (values.size() < kFields.size()) {
    return std::unexpected(placed(json::invalid_length(values.size(), kTooFew), text, root.offset()));
  }
  if (values.size() > kFields.size()) {
    return std::unexpected(placed(json::invalid_length(values.size(), "fewer elements in array"), text, root.offset()));
  }
  return manifest;
}

}  // namespace

json::Result<BundleManifest> parse_manifest(std::string_view text) {
  auto tree = json::parse(text);
  if (!tree) return std::unexpected(std::move(tree.error()));
  if (tree->is_object()) return read_object(text, *tree);
  if (tree->is_array()) return read_manifest_array(text, *tree);
  return std::unexpected(placed(json::invalid_type(*tree, kRecord), text, tree->offset()));
}

json::Result<std::string> write_manifest(const BundleManifest& manifest, json::Layout layout) {
  std::string out;
  json::Writer writer(out, layout);
  writer.begin_object();
  writer.key("format_version");
  writer.uint_value(manifest.format_version);
  writer.key("name");
  writer.string_value(manifest.name);
  writer.key("min_schema_version");
  writer.uint_value(manifest.min_schema_version);
  writer.end_object();
  if (auto status = writer.status(); !status) return std::unexpected(std::move(status.error()));
  return out;
}

}  // namespace velmora::models::template_bundle
