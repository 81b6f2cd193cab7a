// The settings record and reading the file.

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <fmt/format.h>

#include <toml++/toml.h>
#include <array>
#include <cerrno>
#include <cstdlib>

#include "read_text.hpp"
#include "velmora/core/io_error.hpp"
#include "velmora/core/json_write.hpp"
#include "velmora/settings/settings.hpp"

namespace velmora::settings {

namespace {

bool is_blank(std::string_view s) { return s.find_first_not_of(" \t\n\r\f\v") == std::string_view::npos; }

std::filesystem::path home_or_temp() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  std::array<char, 4096> buffer{};
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && *found->pw_dir != '\0') {
    return found->pw_dir;
  }
  std::error_code ignored;
  std::filesystem::path temp = std::filesystem::temp_directory_path(ignored);
  return temp.empty() ? std::filesystem::path("/tmp") : temp;
}

// A table section: a bracketed header or a table made of dotted keys, never
// an inline table.
const toml::table* section(const toml::node* node) {
  const toml::table* table = node != nullptr ? node->as_table() : nullptr;
  return table != nullptr && !table->is_inline() ? table : nullptr;
}

std::optional<std::string> string_at(const toml::table& table, std::string_view key) {
  if (const auto* v = table.get_as<std::string>(key)) return v->get();
  return std::nullopt;
}

template <typename E, std::size_t N>
void read_choice(const toml::table& table, std::string_view key,
                 const std::array<std::pair<std::string_view, E>, N>& accepted, E& field) {
  const auto text = string_at(table, key);
  if (!text) return;
  for (const auto& [spelling, value] : accepted) {
    if (*text == spelling) {
      field = value;
      return;
    }
  }
}

// A non-blank string that is an absolute path as written.
std::optional<std::filesystem::path> path_at(const toml::table& table, std::string_view key) {
  const auto text = string_at(table, key);
  if (!text || is_blank(*text)) return std::nullopt;
  std::filesystem::path path(*text);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

constexpr std::array<std::pair<std::string_view, ApiProtocol>, 5> kProtocols = {{
    {"chat", ApiProtocol::ChatCompletions},
    {"chat_completions", ApiProtocol::ChatCompletions},
    {"chat-completions", ApiProtocol::ChatCompletions},
    {"response", ApiProtocol::Responses},
    {"responses", ApiProtocol::Responses},
}};
constexpr std::array<std::pair<std::string_view, ReasoningSummary>, 4> kSummaries = {{
    {"auto", ReasoningSummary::Auto},
    {"on", ReasoningSummary::Auto},
    {"off", ReasoningSummary::Off},
    {"none", ReasoningSummary::Off},
}};
constexpr std::array<std::pair<std::string_view, Autonomy>, 3> kAutonomy = {{
    {"confirm", Autonomy::Confirm},
    {"ask", Autonomy::Confirm},
    {"full", Autonomy::Full},
}};
constexpr std::array<std::pair<std::string_view, ThemeName>, 4> kThemes = {{
    {"default", ThemeName::Default},
    {"ember", ThemeName::Ember},
    {"dark-blue", ThemeName::DarkBlue},
    {"dark_blue", ThemeName::DarkBlue},
}};

std::optional<AiSource> source_named(std::string_view text) {
  if (text == "local") return AiSource::Local;
  if (text == "openrouter" || text == "or") return AiSource::OpenRouter;
  if (text == "custom" || text == "advanced" || text == "endpoint") return AiSource::Custom;
  return std::nullopt;
}

AiSettings read_ai(const toml::table& table) {
  AiSettings ai;
  if (auto v = string_at(table, "base_url")) ai.base_url = std::move(*v);
  if (auto v = string_at(table, "model")) ai.model = std::move(*v);
  read_choice(table, "api_protocol", kProtocols, ai.api_protocol);
  read_choice(table, "reasoning_summary", kSummaries, ai.reasoning_summary);
  read_choice(table, "autonomy", kAutonomy, ai.autonomy);
  ai.api_key = string_at(table, "api_key");
  ai.api_key_env = string_at(table, "api_key_env");
  const auto source_text = string_at(table, "source");
  const auto source = source_text ? source_named(*source_text) : std::nullopt;
  if (source) {
    ai.source = *source;
  } else {
    ai.source = !is_blank(ai.base_url) && !is_blank(ai.model) ? AiSource::Custom : AiSource::Local;
  }
  return ai;
}

StorageSettings read_storage(const toml::table& table) {
  StorageSettings storage;
  storage.root = path_at(table, "root");
  if (const auto* quota = table.get_as<std::int64_t>("download_quota_mib")) {
    const std::int64_t v = quota->get();
    if (v > 0 && StorageSettings::is_valid_download_quota_mib(static_cast<std::uint64_t>(v))) {
      storage.download_quota_mib = static_cast<std::uint64_t>(v);
    }
  }
  if (const toml::table* paths = section(table.get("paths"))) {
    for (std::size_t k = 0; k < std::size(kOverrideKeys); ++k) {
      override_slot(storage.paths, k) = path_at(*paths, kOverrideKeys[k]);
    }
  }
  return storage;
}

}  // namespace

bool AiSettings::is_configured() const {
  if (is_blank(model)) return false;
  if (source == AiSource::OpenRouter) {
    return (api_key && !is_blank(*api_key)) || (api_key_env && !is_blank(*api_key_env));
  }
  return !is_blank(base_url);
}

bool StoragePathOverrides::any() const {
  for (std::size_t k = 0; k < std::size(kOverrideKeys); ++k) {
    if (override_slot(*this, k)) return true;
  }
  return false;
}

std::optional<std::filesystem::path>& override_slot(StoragePathOverrides& o, std::size_t index) {
  std::array<std::optional<std::filesystem::path>*, 8> slots = {&o.proxies, &o.analysis, &o.ai_models, &o.download,
                                                                &o.catalog, &o.luts,     &o.lottie,    &o.templates};
  return *slots.at(index);
}

const std::optional<std::filesystem::path>& override_slot(const StoragePathOverrides& o, std::size_t index) {
  return override_slot(const_cast<StoragePathOverrides&>(o), index);
}

std::optional<std::string> ProviderSettings::resolve_key() const {
  if (api_key && !is_blank(*api_key)) return api_key;
  if (api_key_env && !is_blank(*api_key_env)) {
    const char* value = std::getenv(api_key_env->c_str());
    if (value != nullptr && *value != '\0' && core::json::is_valid_utf8(value)) return std::string(value);
  }
  return std::nullopt;
}

ProviderSettings Settings::provider(std::string_view name) const {
  const auto it = providers.find(std::string(name));
  return it != providers.end() ? it->second : ProviderSettings{};
}

std::filesystem::path default_config_path() { return home_or_temp() / ".velmora" / "config.toml"; }

std::filesystem::path agent_dir() { return home_or_temp() / ".velmora" / "agent"; }

std::expected<Settings, std::string> parse(std::string_view text, const std::filesystem::path& path) {
  toml::table doc;
  try {
    doc = toml::parse(text);
  } catch (const toml::parse_error& e) {
    return std::unexpected(fmt::format("could not parse {}: {} at line {} column {}", path.string(), e.description(),
                                       e.source().begin.line, e.source().begin.column));
  }
  Settings settings;
  if (const toml::table* ai = section(doc.get("ai"))) settings.ai = read_ai(*ai);
  if (const toml::table* appearance = section(doc.get("appearance"))) {
    read_choice(*appearance, "theme", kThemes, settings.theme);
  }
  if (const toml::table* storage = section(doc.get("storage"))) settings.storage = read_storage(*storage);
  if (const toml::table* providers = section(doc.get("providers"))) {
    for (const auto& [name, node] : *providers) {
      const toml::table* entry = section(&node);
      if (entry == nullptr) continue;
      settings.providers[std::string(name.str())] =
          ProviderSettings{string_at(*entry, "api_key"), string_at(*entry, "api_key_env")};
    }
  }
  if (const toml::table* cloud = section(doc.get("cloud"))) {
    if (auto url = string_at(*cloud, "base_url")) settings.cloud_base_url = std::move(*url);
  } else if (const toml::table* account = section(doc.get("account"))) {
    if (auto url = string_at(*account, "base_url")) settings.cloud_base_url = std::move(*url);
  }
  return settings;
}

std::expected<Settings, std::string> load(const std::filesystem::path& path) {
  auto text = detail::read_text(path);
  if (!text) {
    if (text.error().kind() == core::IoErrorKind::NotFound) return Settings{};
    return std::unexpected(fmt::format("could not read {}: {}", path.string(), text.error().message()));
  }
  return parse(*text, path);
}

}  // namespace velmora::settings
