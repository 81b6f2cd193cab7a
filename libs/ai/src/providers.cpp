#include "velmora/ai/providers.hpp"

#include <cstdlib>

#include "http.hpp"
#include "velmora/ai/catalog.hpp"
#include "velmora/core/json_write.hpp"

namespace velmora::ai {

namespace {

std::string trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(" \t\r\n\f\v") - first + 1));
}

}  // namespace

OpenAiProvider OpenAiProvider::create(std::string_view base_url, std::string_view model,
                                      std::optional<std::string> api_key, settings::ApiProtocol protocol,
                                      settings::ReasoningSummary reasoning_summary, TransportOptions transport) {
  return with_extras(base_url, model, std::move(api_key), protocol, reasoning_summary, {}, std::move(transport));
}

OpenAiProvider OpenAiProvider::with_extras(std::string_view base_url, std::string_view model,
                                           std::optional<std::string> api_key, settings::ApiProtocol protocol,
                                           settings::ReasoningSummary reasoning_summary, OpenAiCompatExtras extras,
                                           TransportOptions transport) {
  if (protocol == settings::ApiProtocol::Responses) {
    return OpenAiProvider(OpenAiResponsesProvider::create(base_url, model, std::move(api_key),
                                                          reasoning_summary != settings::ReasoningSummary::Off,
                                                          std::move(transport)));
  }
  return OpenAiProvider(
      OpenAiCompatProvider::with_extras(base_url, model, std::move(api_key), std::move(extras), std::move(transport)));
}

std::expected<ChatTurn, ProviderError> OpenAiProvider::chat(const ChatRequest& request, const CancelFlag& cancel,
                                                            const StreamCallback& on_stream) const {
  return std::visit([&](const auto& c) { return c.chat(request, cancel, on_stream); }, client_);
}

std::expected<std::vector<std::string>, ProviderError> OpenAiProvider::list_models() const {
  if (const auto* compat = std::get_if<OpenAiCompatProvider>(&client_)) return compat->list_models();
  return std::unexpected(ProviderError::bad_response("list_models is only available for Chat Completions endpoints"));
}

std::expected<std::string, ProviderError> OpenAiProvider::test_connection() const {
  return std::visit([](const auto& c) { return c.test_connection(); }, client_);
}

OpenAiCompatExtras openrouter_compat_extras(std::string_view model) {
  OpenAiCompatExtras extras;
  extras.attribution = true;
  if (const OpenRouterModel* row = openrouter_model(model); row != nullptr && row->routing) {
    extras.provider_order = std::vector<std::string>(row->routing->providers.begin(), row->routing->providers.end());
    extras.allow_fallbacks = row->routing->allow_fallbacks;
  }
  return extras;
}

std::expected<std::optional<std::string>, std::string> resolve_api_key(const std::optional<std::string>& api_key,
                                                                       const std::optional<std::string>& api_key_env) {
  if (!api_key_env) return api_key;
  const char* value = api_key_env->find('\0') == std::string::npos ? std::getenv(api_key_env->c_str()) : nullptr;
  if (value == nullptr || *value == '\0' || !core::json::is_valid_utf8(value)) {
    return std::unexpected("api_key_env points at '" + *api_key_env + "' but that environment variable is unset");
  }
  return std::optional<std::string>(value);
}

std::expected<void, std::string> validate_ai_settings(const settings::AiSettings& ai) {
  using settings::AiSource;
  if (!ai.is_configured()) {
    switch (ai.source) {
      case AiSource::Local: return std::unexpected("Local AI needs a base URL and a supported model.");
      case AiSource::OpenRouter: return std::unexpected("OpenRouter needs an API key and a supported model.");
      case AiSource::Custom: return std::unexpected("Advanced AI needs an endpoint URL and a model name.");
    }
  }
  if (ai.source == AiSource::Local && local_model(ai.model) == nullptr) {
    return std::unexpected("Model '" + trimmed(ai.model) + "' is not in the supported local list.");
  }
  if (ai.source == AiSource::OpenRouter && openrouter_model(ai.model) == nullptr) {
    return std::unexpected("Model '" + trimmed(ai.model) + "' is not in the supported OpenRouter list.");
  }
  return {};
}

std::expected<OpenAiProvider, std::string> provider_from_ai(const settings::AiSettings& ai) {
  using settings::AiSource;
  if (auto valid = validate_ai_settings(ai); !valid) return std::unexpected(valid.error());
  auto key = resolve_api_key(ai.api_key, ai.api_key_env);
  if (!key) return std::unexpected(key.error());
  // A line break in the key would start a header of its own.
  if (*key && http::has_control_character(**key)) {
    return std::unexpected("the API key contains a line break or another control character");
  }
  const std::string model = trimmed(ai.model);
  switch (ai.source) {
    case AiSource::Local:
      return OpenAiProvider::create(trimmed(ai.base_url), model, std::move(*key),
                                    settings::ApiProtocol::ChatCompletions, ai.reasoning_summary);
    case AiSource::OpenRouter:
      if (!*key) return std::unexpected("OpenRouter requires an API key (paste it in Settings or set api_key_env).");
      return OpenAiProvider::with_extras(kOpenRouterEndpoint, model, std::move(*key),
                                         settings::ApiProtocol::ChatCompletions, ai.reasoning_summary,
                                         openrouter_compat_extras(model));
    case AiSource::Custom: break;
  }
  return OpenAiProvider::create(trimmed(ai.base_url), model, std::move(*key), ai.api_protocol, ai.reasoning_summary);
}

}  // namespace velmora::ai
