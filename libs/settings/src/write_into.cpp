// Writing the record into an editable document: only the managed keys are
// set or removed; a key at its default is removed rather than written.

#include <fmt/format.h>

#include "toml_edit.hpp"
#include "velmora/settings/settings.hpp"

namespace velmora::settings {

namespace {

using toml_edit::Document;
using toml_edit::EntryKind;
using toml_edit::Path;
using Result = std::expected<void, std::string>;

bool is_blank(std::string_view s) { return s.find_first_not_of(" \t\n\r\f\v") == std::string_view::npos; }

bool is_table(EntryKind kind) { return kind == EntryKind::Table || kind == EntryKind::DottedTable; }

Result set_optional(Document& doc, const Path& table, std::string_view key, const std::optional<std::string>& value) {
  return value ? doc.set_string(table, key, *value) : doc.remove(table, key);
}

Result set_optional(Document& doc, const Path& table, std::string_view key,
                    const std::optional<std::filesystem::path>& value) {
  return value ? doc.set_string(table, key, value->native()) : doc.remove(table, key);
}

Result remove_if_empty(Document& doc, const Path& table) {
  if (!doc.is_empty(table)) return {};
  return doc.remove(Path(table.begin(), table.end() - 1), table.back());
}

std::optional<std::string> source_text(const AiSettings& ai) {
  switch (ai.source) {
    case AiSource::OpenRouter: return "openrouter";
    case AiSource::Custom: return "custom";
    case AiSource::Local:
      // Without the key a base URL and a model read back as a custom
      // endpoint, so Local is written out exactly when both are set.
      if (!is_blank(ai.base_url) && !is_blank(ai.model)) return "local";
      return std::nullopt;
  }
  return std::nullopt;
}

std::string_view theme_text(ThemeName theme) {
  switch (theme) {
    case ThemeName::Default: return "default";
    case ThemeName::Ember: return "ember";
    case ThemeName::DarkBlue: return "dark-blue";
  }
  return "dark-blue";
}

Result write_ai(Document& doc, const AiSettings& ai) {
  const Path t = {"ai"};
  if (auto r = doc.ensure_table(t); !r) return r;
  if (auto r = set_optional(doc, t, "source", source_text(ai)); !r) return r;
  if (auto r = doc.set_string(t, "base_url", ai.base_url); !r) return r;
  if (auto r = doc.set_string(t, "model", ai.model); !r) return r;
  if (auto r = set_optional(
          doc, t, "api_protocol",
          ai.api_protocol == ApiProtocol::Responses ? std::optional<std::string>("responses") : std::nullopt);
      !r) {
    return r;
  }
  if (auto r = set_optional(
          doc, t, "reasoning_summary",
          ai.reasoning_summary == ReasoningSummary::Off ? std::optional<std::string>("off") : std::nullopt);
      !r) {
    return r;
  }
  if (auto r = set_optional(doc, t, "api_key", ai.api_key); !r) return r;
  if (auto r = set_optional(doc, t, "api_key_env", ai.api_key_env); !r) return r;
  if (auto r = doc.remove(t, "use_account"); !r) return r;
  return set_optional(doc, t, "autonomy",
                      ai.autonomy == Autonomy::Full ? std::optional<std::string>("full") : std::nullopt);
}

Result write_storage(Document& doc, const StorageSettings& storage) {
  const Path t = {"storage"};
  const Path paths = {"storage", "paths"};
  const bool quota_set = storage.download_quota_mib != StorageSettings::kDefaultDownloadQuotaMib;
  if (storage.root || quota_set || storage.paths.any()) {
    if (auto r = doc.ensure_table(t); !r) return r;
  }
  if (!is_table(doc.kind({}, "storage"))) return {};
  if (auto r = set_optional(doc, t, "root", storage.root); !r) return r;
  if (auto r = quota_set
                   ? doc.set_integer(t, "download_quota_mib", static_cast<std::int64_t>(storage.download_quota_mib))
                   : doc.remove(t, "download_quota_mib");
      !r) {
    return r;
  }
  if (storage.paths.any()) {
    if (auto r = doc.ensure_table(paths); !r) return r;
  }
  if (is_table(doc.kind(t, "paths"))) {
    for (std::size_t k = 0; k < std::size(kOverrideKeys); ++k) {
      if (auto r = set_optional(doc, paths, kOverrideKeys[k], override_slot(storage.paths, k)); !r) return r;
    }
    if (auto r = remove_if_empty(doc, paths); !r) return r;
  }
  return remove_if_empty(doc, t);
}

Result write_providers(Document& doc, const std::map<std::string, ProviderSettings>& providers) {
  const Path t = {"providers"};
  for (const auto& [name, provider] : providers) {
    if (auto r = doc.ensure_table(t); !r) return r;
    const Path entry = {"providers", name};
    if (auto r = doc.ensure_table(entry); !r) return r;
    if (auto r = set_optional(doc, entry, "api_key", provider.api_key); !r) return r;
    if (auto r = set_optional(doc, entry, "api_key_env", provider.api_key_env); !r) return r;
  }
  if (!is_table(doc.kind({}, "providers"))) return {};
  for (const std::string& name : doc.keys(t)) {
    if (is_table(doc.kind(t, name)) && !providers.contains(name)) {
      if (auto r = doc.remove(t, name); !r) return r;
    }
  }
  return remove_if_empty(doc, t);
}

Result write_cloud(Document& doc, const std::string& base_url) {
  const Path t = {"cloud"};
  if (!base_url.empty()) {
    if (auto r = doc.ensure_table(t); !r) return r;
    if (auto r = doc.set_string(t, "base_url", base_url); !r) return r;
  } else if (is_table(doc.kind({}, "cloud"))) {
    if (auto r = doc.remove(t, "base_url"); !r) return r;
  }
  if (!is_table(doc.kind({}, "cloud"))) return {};
  return remove_if_empty(doc, t);
}

}  // namespace

std::expected<void, std::string> Settings::write_into(toml_edit::Document& doc) const {
  if (auto r = write_ai(doc, ai); !r) return r;
  if (auto r = doc.ensure_table({"appearance"}); !r) return r;
  if (auto r = doc.set_string({"appearance"}, "theme", theme_text(theme)); !r) return r;
  if (auto r = write_storage(doc, storage); !r) return r;
  if (auto r = write_providers(doc, providers); !r) return r;
  if (auto r = doc.remove({}, "account"); !r) return r;
  return write_cloud(doc, cloud_base_url);
}

}  // namespace velmora::settings
