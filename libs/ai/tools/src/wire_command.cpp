#include "velmora/ai/tools/wire_command.hpp"

#include <array>
#include <utility>

#include "reader.hpp"
#include "record_defs.hpp"
#include "tool_names.hpp"

namespace velmora::ai::wire {

namespace {

using CallResult = std::expected<WireCommand, std::string>;
using CallReader = CallResult (*)(const Value&);

template <std::size_t I>
CallResult read_call(const Value& arguments) {
  using R = std::variant_alternative_t<I, WireCommandVariant>;
  R record{};
  if (auto err = read_value(arguments, record)) return std::unexpected(std::move(*err));
  return WireCommand{WireCommandVariant(std::in_place_index<I>, std::move(record))};
}

constexpr auto kCallReaders = []<std::size_t... I>(std::index_sequence<I...>) {
  return std::array<CallReader, sizeof...(I)>{&read_call<I>...};
}(std::make_index_sequence<kEditToolCount>{});

constexpr std::string_view kGeneratorHint =
    " ('generator' must be a tagged object: {\"type\": \"text\", \"content\": \"Hello\"} or {\"type\": \"solid\", "
    "\"rgba\": [0, 0, 0, 255]} or {\"type\": \"shape\", \"shape\": \"ellipse\", \"rgba\": [255, 0, 0, 255]})";

void remap_one(const IdMap& map, std::uint64_t& id) {
  if (const auto it = map.find(id); it != map.end()) id = it->second;
}

}  // namespace

CallResult WireCommand::from_tool_call(std::string_view name, core::json::Value arguments) {
  std::size_t index = kToolNames.size();
  for (std::size_t i = 0; i < kToolNames.size(); ++i) {
    if (kToolNames[i] == name) {
      index = i;
      break;
    }
  }
  if (index == kToolNames.size()) {
    std::string text = "unknown tool '";
    text += name;
    text += "'; available tools: ";
    for (std::size_t i = 0; i < kToolNames.size(); ++i) {
      if (i != 0) text += ", ";
      text += kToolNames[i];
    }
    return std::unexpected(std::move(text));
  }
  auto result = kCallReaders[index](arguments);
  if (result) return result;
  std::string text = "invalid arguments for ";
  text += name;
  text += ": ";
  text += result.error();
  if (name == "add_generated" || name == "set_generator") text += kGeneratorHint;
  return std::unexpected(std::move(text));
}

void WireCommand::remap_ids(const IdMap& clip_ids, const IdMap& track_ids, const IdMap& marker_ids) {
  std::visit(
      [&](auto& r) {
        if constexpr (requires { r.clip; }) remap_one(clip_ids, r.clip);
        if constexpr (requires { r.track; }) remap_one(track_ids, r.track);
        if constexpr (requires { r.to_track; }) remap_one(track_ids, r.to_track);
        if constexpr (requires { r.marker; }) remap_one(marker_ids, r.marker);
        if constexpr (requires { r.clips; }) {
          for (auto& id : r.clips) remap_one(clip_ids, id);
        }
      },
      value);
}

std::string_view WireCommand::tool_name() const { return kToolNames[value.index()]; }

}  // namespace velmora::ai::wire
