#pragma once
// The user's settings file "~/.velmora/config.toml": the record it maps to,
// loading, and saving that edits the file in place so that comments, layout
// and keys the record does not know survive.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::core {
class FileOps;
}

namespace velmora::settings {

namespace toml_edit {
class Document;
}

enum class ApiProtocol : std::uint8_t { ChatCompletions, Responses };
enum class ReasoningSummary : std::uint8_t { Auto, Off };
enum class Autonomy : std::uint8_t { Confirm, Full };
enum class AiSource : std::uint8_t { Local, OpenRouter, Custom };
enum class ThemeName : std::uint8_t { Default, Ember, DarkBlue };

struct AiSettings {
  std::string base_url;
  std::string model;
  std::optional<std::string> api_key;
  std::optional<std::string> api_key_env;
  ApiProtocol api_protocol = ApiProtocol::ChatCompletions;
  ReasoningSummary reasoning_summary = ReasoningSummary::Auto;
  Autonomy autonomy = Autonomy::Confirm;
  AiSource source = AiSource::Local;

  // Complete enough to build a model client: a model, and a key (or the name
  // of its variable) for OpenRouter, a base URL otherwise.
  [[nodiscard]] bool is_configured() const;

  friend bool operator==(const AiSettings&, const AiSettings&) = default;
};

// One optional directory per relocatable disk cache, in cache order.
struct StoragePathOverrides {
  std::optional<std::filesystem::path> proxies;
  std::optional<std::filesystem::path> analysis;
  std::optional<std::filesystem::path> ai_models;
  std::optional<std::filesystem::path> download;
  std::optional<std::filesystem::path> catalog;
  std::optional<std::filesystem::path> luts;
  std::optional<std::filesystem::path> lottie;
  std::optional<std::filesystem::path> templates;

  [[nodiscard]] bool any() const;

  friend bool operator==(const StoragePathOverrides&, const StoragePathOverrides&) = default;
};

// The TOML key of each override, in the order above.
inline constexpr std::string_view kOverrideKeys[8] = {"proxies", "analysis", "ai_models", "download",
                                                      "catalog", "luts",     "lottie",    "templates"};
// The field of `overrides` for kOverrideKeys[index].
std::optional<std::filesystem::path>& override_slot(StoragePathOverrides& overrides, std::size_t index);
const std::optional<std::filesystem::path>& override_slot(const StoragePathOverrides& overrides, std::size_t index);

struct StorageSettings {
  static constexpr std::uint64_t kDefaultDownloadQuotaMib = 2048;

  std::optional<std::filesystem::path> root;
  std::uint64_t download_quota_mib = kDefaultDownloadQuotaMib;
  StoragePathOverrides paths;

  [[nodiscard]] static bool is_valid_download_quota_mib(std::uint64_t value) { return value >= 1 && value <= 1048576; }

  friend bool operator==(const StorageSettings&, const StorageSettings&) = default;
};

struct ProviderSettings {
  std::optional<std::string> api_key;
  std::optional<std::string> api_key_env;

  // The key written in the file, else the value of the variable it names.
  [[nodiscard]] std::optional<std::string> resolve_key() const;

  friend bool operator==(const ProviderSettings&, const ProviderSettings&) = default;
};

struct Settings {
  AiSettings ai;
  ThemeName theme = ThemeName::DarkBlue;
  StorageSettings storage;
  std::map<std::string, ProviderSettings> providers;
  std::string cloud_base_url;

  // A copy of the named provider's settings; both fields absent when unknown.
  [[nodiscard]] ProviderSettings provider(std::string_view name) const;

  // Sets or removes every managed key of `document`; fails when the document
  // holds a table the editor cannot change safely (one made of dotted keys).
  std::expected<void, std::string> write_into(toml_edit::Document& document) const;

  friend bool operator==(const Settings&, const Settings&) = default;
};

// ~/.velmora/config.toml (the temporary folder in place of an unknown home).
std::filesystem::path default_config_path();
// ~/.velmora/agent, the assistant's folder.
std::filesystem::path agent_dir();

// A missing file gives the defaults. Errors: "could not read {path}: {err}",
// "could not parse {path}: {err}".
std::expected<Settings, std::string> load(const std::filesystem::path& path);
// The record a settings text holds; `path` only names the file in errors.
std::expected<Settings, std::string> parse(std::string_view text, const std::filesystem::path& path);

// Writes `settings` into the file at `path`, keeping everything else the file
// holds. The file is replaced through a temporary sibling and a rename and is
// left at mode 0600, since it may hold API keys. A file that cannot be read
// or parsed is never overwritten.
std::expected<void, std::string> save(const std::filesystem::path& path, const Settings& settings);
std::expected<void, std::string> save(core::FileOps& fs, const std::filesystem::path& path, const Settings& settings);

// ".{name}.velmora-{tag}-{pid}-{n}" beside `path`, n from one process-wide
// counter. Errors: "configuration path {} has no parent directory",
// "configuration path {} has no file name".
std::expected<std::filesystem::path, std::string> unique_sibling_path(const std::filesystem::path& path,
                                                                      std::string_view tag);

// Removes `temp` and returns `message`, extended when the removal fails.
std::string cleanup_temp_after_error(core::FileOps& fs, const std::filesystem::path& temp, std::string message);

}  // namespace velmora::settings
