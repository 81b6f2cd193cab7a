#pragma once
// The curated models the assistant supports, locally and through OpenRouter.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::ai {

struct LocalModel {
  std::string_view id;
  std::string_view label;
  std::string_view blurb;
  // The ids a local server may list it under; the first is `id`.
  std::array<std::string_view, 2> installed_ids;
};

struct ProviderRouting {
  std::span<const std::string_view> providers;
  bool allow_fallbacks = false;
};

struct OpenRouterModel {
  std::string_view id;
  std::string_view label;
  std::string_view vendor;
  std::string_view blurb;
  std::optional<ProviderRouting> routing;
};

extern const std::array<LocalModel, 5> LOCAL_MODELS;
extern const std::array<OpenRouterModel, 23> OPENROUTER_MODELS;

[[nodiscard]] const LocalModel* local_model(std::string_view id);
[[nodiscard]] const OpenRouterModel* openrouter_model(std::string_view id);
[[nodiscard]] bool id_matches(std::string_view installed, std::string_view wanted);
[[nodiscard]] std::optional<std::string> resolve_local_installed_id(std::string_view id,
                                                                    std::span<const std::string> installed);

struct LocalAvailability {
  const LocalModel* model;
  bool available;
  std::optional<std::string> installed_id;
};
[[nodiscard]] std::vector<LocalAvailability> local_models_availability(std::span<const std::string> installed);

}  // namespace velmora::ai
