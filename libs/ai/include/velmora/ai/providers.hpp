#pragma once
// The model client the settings ask for, and the checks and key lookup
// behind it.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "velmora/ai/openai_compat.hpp"
#include "velmora/ai/openai_responses.hpp"
#include "velmora/settings/settings.hpp"

namespace velmora::ai {

inline constexpr std::string_view kOpenRouterEndpoint = "https://openrouter.ai/api/v1";

class OpenAiProvider final : public ChatProvider {
 public:
  static OpenAiProvider create(std::string_view base_url, std::string_view model, std::optional<std::string> api_key,
                               settings::ApiProtocol protocol, settings::ReasoningSummary reasoning_summary,
                               TransportOptions transport = {});
  static OpenAiProvider with_extras(std::string_view base_url, std::string_view model,
                                    std::optional<std::string> api_key, settings::ApiProtocol protocol,
                                    settings::ReasoningSummary reasoning_summary, OpenAiCompatExtras extras,
                                    TransportOptions transport = {});

  [[nodiscard]] std::expected<ChatTurn, ProviderError> chat(const ChatRequest& request, const CancelFlag& cancel,
                                                            const StreamCallback& on_stream) const override;
  [[nodiscard]] std::expected<std::vector<std::string>, ProviderError> list_models() const;
  [[nodiscard]] std::expected<std::string, ProviderError> test_connection() const;

  [[nodiscard]] const std::variant<OpenAiCompatProvider, OpenAiResponsesProvider>& client() const { return client_; }

 private:
  explicit OpenAiProvider(std::variant<OpenAiCompatProvider, OpenAiResponsesProvider> client)
      : client_(std::move(client)) {}
  std::variant<OpenAiCompatProvider, OpenAiResponsesProvider> client_;
};

[[nodiscard]] OpenAiCompatExtras openrouter_compat_extras(std::string_view model);

// The key in use: the named variable's value when `api_key_env` is given
// (its absence is an error), else `api_key` as written.
[[nodiscard]] std::expected<std::optional<std::string>, std::string> resolve_api_key(
    const std::optional<std::string>& api_key, const std::optional<std::string>& api_key_env);
[[nodiscard]] std::expected<void, std::string> validate_ai_settings(const settings::AiSettings& ai);
[[nodiscard]] std::expected<OpenAiProvider, std::string> provider_from_ai(const settings::AiSettings& ai);

}  // namespace velmora::ai
