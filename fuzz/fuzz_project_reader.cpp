// Feeds arbitrary bytes to the project reader (and to the template reader,
// which shares its records): either the text is refused with an error, or
// the project read writes out as text that reads back to the same text.
// Nothing may crash, hang or misbehave under the sanitizers on the way.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "velmora/models/project_file.hpp"
#include "velmora/models/sticker.hpp"
#include "velmora/models/template.hpp"

// The sticker pictures are drawn at build time for the normal build only;
// the reader never looks at them, so this build has an empty catalogue.
namespace velmora::models {
std::span<const StickerSpec> sticker_specs() { return {}; }
const StickerSpec* sticker_spec(std::string_view) { return nullptr; }
}  // namespace velmora::models

namespace {

namespace vm = velmora::models;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

void project_round_trip(std::string_view text) {
  auto project = vm::project_file::from_text(text);
  if (!project) {
    check(!project.error().message().empty());
    return;
  }
  // A project that read has only values the writer can store.
  const auto written = vm::project_file::to_text(*project);
  check(written.has_value());
  auto again = vm::project_file::from_text(*written);
  check(again.has_value());
  const auto rewritten = vm::project_file::to_text(*again);
  check(rewritten.has_value() && *rewritten == *written);

  // What the gallery and the apply command ask of a loaded project.
  (void)project->timeline.duration();
  for (const auto& [id, track] : project->timeline.tracks) {
    for (const auto& [clip_id, clip] : track.clips) {
      (void)project->capabilities_of(clip_id);
      (void)clip.beat_timeline_ticks();
      (void)clip.speed_curve_average();
    }
  }
}

void template_round_trip(std::string_view text) {
  auto t = vm::Template::from_text(text);
  if (!t) return;
  const auto written = t->to_text();
  check(written.has_value());
  auto again = vm::Template::from_text(*written);
  check(again.has_value());
  const auto rewritten = again->to_text();
  check(rewritten.has_value() && *rewritten == *written);
  (void)t->slot_count();
  (void)t->apply({});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  project_round_trip(text);
  template_round_trip(text);
  return 0;
}
