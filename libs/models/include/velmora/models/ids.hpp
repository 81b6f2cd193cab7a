#pragma once
// Process-wide identifiers of clips, tracks, media, markers, links, templates
// and projects. Each kind has its own atomic counter, never reset.

#include <atomic>
#include <compare>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace velmora::models {

class ModelError;

namespace detail {
// Hands out the next number, or nothing once the counter is at the top of the
// range (the largest u64 is never handed out, so a document's ids never repeat).
std::expected<std::uint64_t, ModelError> take_next(std::atomic<std::uint64_t>& counter, std::string_view type_name);
void observe(std::atomic<std::uint64_t>& counter, std::uint64_t n);
}  // namespace detail

template <typename Tag>
class Id {
 public:
  constexpr Id() = default;
  constexpr explicit Id(std::uint64_t value) : value_(value) {}

  [[nodiscard]] constexpr std::uint64_t value() const { return value_; }
  friend constexpr auto operator<=>(Id, Id) = default;

  static std::atomic<std::uint64_t>& counter() {
    static std::atomic<std::uint64_t> c{1};
    return c;
  }
  // A new identifier; fails only when the counter was pushed to the top of the
  // range by an id read from a document.
  static std::expected<Id, ModelError> next();
  // Raises the counter past an id read from a stored document.
  static void observe(Id id) { detail::observe(counter(), id.value_); }

  // "ClipId#7"
  [[nodiscard]] std::string display() const { return fmt::format("{}#{}", Tag::name, value_); }
  // "ClipId(7)"
  [[nodiscard]] std::string debug() const { return fmt::format("{}({})", Tag::name, value_); }

 private:
  std::uint64_t value_ = 0;
};

struct ClipIdTag {
  static constexpr std::string_view name = "ClipId";
};
struct TrackIdTag {
  static constexpr std::string_view name = "TrackId";
};
struct MediaIdTag {
  static constexpr std::string_view name = "MediaId";
};
struct MarkerIdTag {
  static constexpr std::string_view name = "MarkerId";
};
struct LinkIdTag {
  static constexpr std::string_view name = "LinkId";
};
struct TemplateIdTag {
  static constexpr std::string_view name = "TemplateId";
};
struct ProjectIdTag {
  static constexpr std::string_view name = "ProjectId";
};

using ClipId = Id<ClipIdTag>;
using TrackId = Id<TrackIdTag>;
using MediaId = Id<MediaIdTag>;
using MarkerId = Id<MarkerIdTag>;
using LinkId = Id<LinkIdTag>;
using TemplateId = Id<TemplateIdTag>;
using ProjectId = Id<ProjectIdTag>;

}  // namespace velmora::models

#include "velmora/models/error.hpp"

namespace velmora::models {
template <typename Tag>
std::expected<Id<Tag>, ModelError> Id<Tag>::next() {
  auto n = detail::take_next(counter(), Tag::name);
  if (!n) return std::unexpected(std::move(n.error()));
  return Id(*n);
}
}  // namespace velmora::models

template <typename Tag>
struct std::hash<velmora::models::Id<Tag>> {
  std::size_t operator()(velmora::models::Id<Tag> id) const noexcept { return std::hash<std::uint64_t>{}(id.value()); }
};

// Identifiers format in their display form: "ClipId#7".
template <typename Tag>
struct fmt::formatter<velmora::models::Id<Tag>> : fmt::formatter<std::string_view> {
  auto format(velmora::models::Id<Tag> id, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(id.display(), ctx);
  }
};
