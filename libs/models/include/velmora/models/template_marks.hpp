#pragma once
// The marks a clip carries when its project is used as a template: which
// clips are fill slots, in what order, and which media each slot takes.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "velmora/models/error.hpp"
#include "velmora/models/ids.hpp"
#include "velmora/models/kinds.hpp"

namespace velmora::models {

// Marks a clip as a fill slot of a template.
struct Replaceable {
  // The slot's place; slots are listed by ascending order, then by ClipId.
  std::uint32_t order = 0;
  SlotMedia accepts = SlotMedia::Any;
  std::optional<std::string> label;  // shown for the slot

  [[nodiscard]] bool accepts_media(MediaKind kind) const { return slot_accepts(accepts, kind); }

  // Success when media of `kind` may fill this slot, held by clip `slot`;
  // otherwise SlotMediaMismatch naming the slot, its SlotMedia and `kind`.
  [[nodiscard]] std::expected<void, ModelError> check_media(ClipId slot, MediaKind kind) const;

  // Replaceable { order: 2, accepts: Any, label: Some("Intro") }
  [[nodiscard]] std::string debug() const;

  friend bool operator==(const Replaceable&, const Replaceable&) = default;
};

}  // namespace velmora::models
