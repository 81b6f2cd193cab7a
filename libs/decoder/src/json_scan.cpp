#include "json_scan.hpp"

#include "velmora/core/json.hpp"

namespace velmora::decoder::detail {

std::expected<JsonTopLevel, std::string> scan_json(std::string_view text) {
  // Lottie exporters often write a UTF-8 byte-order mark; the JSON core refuses one.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  auto parsed = core::json::parse(text, {.max_depth = kMaxJsonDepth});
  if (!parsed) return std::unexpected(parsed.error().text());
  JsonTopLevel top;
  top.is_object = parsed->is_object();
  if (top.is_object) {
    for (const auto& member : parsed->as_object()) {
      top.present.emplace(member.key(), true);
      const auto number = member.value().as_f64();
      if (member.value().is_number() && number) top.numbers.emplace(member.key(), *number);
    }
  }
  return top;
}

}  // namespace velmora::decoder::detail
