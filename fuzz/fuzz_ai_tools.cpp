// Random tool calls through the whole road of an edit tool: decoding the
// arguments, validating against the fixture project, applying what is
// accepted and undoing it. The input is a tool name, a line feed, then the
// JSON arguments. Nothing may crash, validation may not touch the project,
// and after undo the project must serialise exactly as before.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "validate_fixture.hpp"
#include "velmora/ai/tools/validate.hpp"
#include "velmora/ai/tools/wire_command.hpp"
#include "velmora/core/json_parse.hpp"
#include "velmora/models/sticker.hpp"

namespace velmora::models {
// The sticker pictures are drawn at build time for the normal build only;
// this target has an empty catalogue.
std::span<const StickerSpec> sticker_specs() { return {}; }
const StickerSpec* sticker_spec(std::string_view) { return nullptr; }
}  // namespace velmora::models

namespace {

namespace fixture = velmora::ai::validation::testing;

struct Session {
  velmora::engine::Engine engine = fixture::engine_over(fixture::editing_project());
  std::string original = fixture::project_bytes(engine.project());
};

Session& session() {
  static Session s;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = bytes.find('\n');
  if (cut == std::string_view::npos) return 0;
  auto arguments = velmora::core::json::parse(bytes.substr(cut + 1));
  if (!arguments) return 0;
  auto command = velmora::ai::wire::WireCommand::from_tool_call(bytes.substr(0, cut), std::move(*arguments));
  if (!command) return 0;

  Session& s = session();
  auto first = velmora::ai::validation::validate(*command, s.engine.project());
  auto second = velmora::ai::validation::validate(*command, s.engine.project());
  if (first.has_value() != second.has_value()) std::abort();
  if (!first && first.error() != second.error()) std::abort();
  if (fixture::project_bytes(s.engine.project()) != s.original) std::abort();
  if (!first) return 0;

  // The engine may still refuse (an overlap validation does not look for);
  // a refusal must leave the project as it was.
  if (s.engine.apply(std::move(*first))) {
    if (!s.engine.undo()) std::abort();
  }
  if (fixture::project_bytes(s.engine.project()) != s.original) std::abort();
  return 0;
}
