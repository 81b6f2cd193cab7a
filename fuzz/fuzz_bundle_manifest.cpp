// Feeds arbitrary bytes to the bundle manifest reader and holds it to the
// tree parser: both must accept the same texts with the same values, and a
// syntax fault must read exactly as the tree parser words and places it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "velmora/core/json.hpp"
#include "velmora/models/bundle_manifest.hpp"

namespace {

namespace json = velmora::core::json;
namespace tb = velmora::models::template_bundle;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

// Faults about the record rather than the JSON text.
bool is_record_fault(const std::string& message) {
  constexpr std::array<std::string_view, 5> kPrefixes = {"invalid type", "invalid value", "invalid length",
                                                         "missing field", "duplicate field"};
  for (std::string_view p : kPrefixes) {
    if (message.starts_with(p)) return true;
  }
  return false;
}

// The manifest read the slow way: a whole tree, then the record reader.
std::optional<tb::BundleManifest> read_from_tree(const json::Value& value) {
  static constexpr std::array<json::Field, 3> kFields = {json::Field{"format_version", true}, json::Field{"name", true},
                                                         json::Field{"min_schema_version", true}};
  tb::BundleManifest m;
  auto read = json::read_record(
      value, "BundleManifest", kFields,
      [&](std::size_t field, const json::Value& v) -> json::Result<void> {
        switch (field) {
          case 0: return json::store(m.format_version, json::read_u32(v));
          case 1: return json::store(m.name, json::read_string(v));
          default: return json::store(m.min_schema_version, json::read_u32(v));
        }
      },
      json::RecordRules{.refuse_repeated_keys = true});
  if (!read) return std::nullopt;
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto manifest = tb::parse_manifest(text);
  const auto tree = json::parse(text);

  if (!tree) {
    check(!manifest.has_value());
    if (!is_record_fault(manifest.error().message())) check(manifest.error() == tree.error());
    return 0;
  }
  if (!manifest) check(is_record_fault(manifest.error().message()));

  const auto slow = read_from_tree(*tree);
  check(manifest.has_value() == slow.has_value());
  if (!manifest) return 0;
  check(*manifest == *slow);

  // What the writer makes reads back as the same record.
  const auto written = tb::write_manifest(*manifest);
  check(written.has_value());
  const auto again = tb::parse_manifest(*written);
  check(again.has_value() && *again == *manifest);
  return 0;
}
