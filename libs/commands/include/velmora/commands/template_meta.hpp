#pragma once
// The descriptive metadata of a template, as the save-template command
// carries it to the template writer.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "velmora/core/time.hpp"

namespace velmora::commands {

enum class TemplateCategory : std::uint8_t {
  Trending,
  Travel,
  Lifestyle,
  Birthday,
  Wedding,
  Slideshow,
  Vlog,
  Gaming,
  Business,
  Education,
  Other,
};

struct TemplateMeta {
  std::string name;
  std::optional<std::string> author;
  TemplateCategory category = TemplateCategory::Trending;
  std::vector<std::string> tags;
  std::optional<core::RationalTime> cover;  // the frame shown in the gallery
  std::optional<std::string> description;

  friend bool operator==(const TemplateMeta&, const TemplateMeta&) = default;
};

}  // namespace velmora::commands
