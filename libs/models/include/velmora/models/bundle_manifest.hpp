#pragma once
// The manifest of a template bundle: the "bundle.json" entry that names the
// template and the layout and schema versions a reader must understand.

#include <cstdint>
#include <string>
#include <string_view>

#include "velmora/core/json.hpp"

namespace velmora::models::template_bundle {

struct BundleManifest {
  std::uint32_t format_version = 0;
  std::string name;
  std::uint32_t min_schema_version = 0;

  friend bool operator==(const BundleManifest&, const BundleManifest&) = default;
};

// Reads the text of "bundle.json": an object with "format_version", "name"
// and "min_schema_version" (any order, other keys skipped with their values, a
// repeated field refused), or an array of the three values in that order.
// Only strict JSON is accepted, nested at most 128 levels deep, with nothing
// but white space after the value; a text that is not such JSON fails with the
// parser's fault. Otherwise the first fault in the order of the text ends the
// read. Every error carries the line and column where it was found.
core::json::Result<BundleManifest> parse_manifest(std::string_view text);

// The manifest as a JSON object with its members in declaration order
// (pretty: two-space indent, no final line feed). Fails only for a name that
// is not valid UTF-8.
core::json::Result<std::string> write_manifest(const BundleManifest& manifest,
                                               core::json::Layout layout = core::json::Layout::Pretty);

}  // namespace velmora::models::template_bundle
