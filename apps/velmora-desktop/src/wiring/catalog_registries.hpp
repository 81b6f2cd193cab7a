#pragma once
// State the catalogue workers and the UI handlers meet on: the installed text
// presets, Lottie animations and LUTs (each filled by its worker, read by a
// handler on the UI thread). All are created empty at start-up.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "velmora/models/generator.hpp"

namespace velmora::ui {

// One title recipe of a text-preset pack.
struct TextPreset {
  std::string id;
  std::string name;
  std::string category;
  std::string font_family;  // empty: the default font
  float font_size = 0.0F;
  std::array<std::uint8_t, 4> fill{};  // red, green, blue, alpha
  std::optional<std::string> animation_in;
  std::optional<std::string> animation_out;
  std::optional<std::string> animation_combo;
  std::string sample_text;  // empty: "Title" is generated
  friend bool operator==(const TextPreset&, const TextPreset&) = default;
};

// An installed Lottie animation with its intrinsic size.
struct LottieAsset {
  std::filesystem::path path;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const LottieAsset&, const LottieAsset&) = default;
};

// A map from catalogue id to installed record behind one lock. The worker
// builds a new map without the lock and swaps it in; a reader holds the lock
// only for one lookup.
template <class Record>
class CatalogRegistry {
 public:
  void replace(std::map<std::string, Record> records) {
    const std::lock_guard lock(mutex_);
    records_.swap(records);
  }
  // `use(record)` under the lock; nothing when the id is unknown.
  template <class Use>
  auto with(const std::string& id, Use use) const -> std::optional<decltype(use(std::declval<const Record&>()))> {
    const std::lock_guard lock(mutex_);
    const auto found = records_.find(id);
    if (found == records_.end()) return std::nullopt;
    return use(found->second);
  }
  [[nodiscard]] std::size_t size() const {
    const std::lock_guard lock(mutex_);
    return records_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Record> records_;
};

using TextPresetRegistry = CatalogRegistry<TextPreset>;
using LottieRegistry = CatalogRegistry<LottieAsset>;
using LutRegistry = CatalogRegistry<std::filesystem::path>;  // id -> installed ".cube" file

struct CatalogRegistries {
  std::shared_ptr<TextPresetRegistry> text_presets = std::make_shared<TextPresetRegistry>();
  std::shared_ptr<LottieRegistry> lottie = std::make_shared<LottieRegistry>();
  std::shared_ptr<LutRegistry> luts = std::make_shared<LutRegistry>();
};

namespace text_presets {

// The preset's title: its sample text (or "Title") in its font, size and fill.
models::Generator generator_for(const TextPreset& preset);
// ("in" | "out" | "combo", animation id) for each animation the preset names.
std::vector<std::pair<std::string, std::string>> animations_for(const TextPreset& preset);

}  // namespace text_presets
}  // namespace velmora::ui
