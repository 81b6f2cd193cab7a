#pragma once
// The Chat Completions client: local servers, OpenRouter and any compatible
// endpoint.

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "velmora/ai/provider.hpp"
#include "velmora/core/json_value.hpp"

namespace velmora::ai {

namespace http {
class Client;
}

// OpenRouter's additions; the default has none of them.
struct OpenAiCompatExtras {
  std::optional<std::vector<std::string>> provider_order;
  bool allow_fallbacks = false;
  bool attribution = false;
};

// How a client reaches its server beyond the address. Only tests set a CA:
// it replaces the system trust store for that client.
struct TransportOptions {
  std::optional<std::string> ca_pem;
  // Sleeps one slice of a retry wait (default: the real clock).
  std::function<void(std::chrono::milliseconds)> retry_sleep;
  // The overall limit of listing models and testing the connection (default
  // 30 s); only tests shorten it.
  std::optional<std::chrono::milliseconds> list_limit;
};

class OpenAiCompatProvider final : public ChatProvider {
 public:
  static OpenAiCompatProvider with_extras(std::string_view base_url, std::string_view model,
                                          std::optional<std::string> api_key, OpenAiCompatExtras extras,
                                          TransportOptions transport = {});

  [[nodiscard]] std::expected<ChatTurn, ProviderError> chat(const ChatRequest& request, const CancelFlag& cancel,
                                                            const StreamCallback& on_stream) const override;
  // The server's model ids in its order.
  [[nodiscard]] std::expected<std::vector<std::string>, ProviderError> list_models() const;
  [[nodiscard]] std::expected<std::string, ProviderError> test_connection() const;

  [[nodiscard]] core::json::Value request_body(const ChatRequest& request) const;

  [[nodiscard]] const std::string& base_url() const { return base_url_; }
  [[nodiscard]] const std::string& model() const { return model_; }
  [[nodiscard]] const std::optional<std::string>& api_key() const { return api_key_; }
  [[nodiscard]] const OpenAiCompatExtras& extras() const { return extras_; }

 private:
  OpenAiCompatProvider() = default;
  struct State;
  std::string base_url_;
  std::string model_;
  std::optional<std::string> api_key_;
  OpenAiCompatExtras extras_;
  std::shared_ptr<State> state_;
};

core::json::Array to_openai_messages(std::span<const Message> messages);
core::json::Value image_url_part(const ImagePart& image);

// Reads a whole streamed Chat Completions body (as `chat` does line by line).
std::expected<ChatTurn, ProviderError> consume_sse(std::string_view body, const CancelFlag& cancel,
                                                   const StreamCallback& on_stream);

// Plain base URL: every trailing "/" removed.
std::string trim_base_url(std::string_view base_url);

// "Connected.", "Connected · 1 model available.", "Connected · N models available.".
std::string connected_text(std::size_t models);

}  // namespace velmora::ai
