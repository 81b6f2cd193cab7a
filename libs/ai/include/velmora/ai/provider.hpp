#pragma once
// The vocabulary in which the assistant talks to a language model, and the
// interface every model client implements.

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "velmora/ai/tool_spec.hpp"
#include "velmora/core/json_value.hpp"

namespace velmora::ai {

struct ImagePart {
  std::string media_type;
  std::string label;
  // Immutable after creation; copies share it.
  std::shared_ptr<const std::vector<std::uint8_t>> data;

  static ImagePart png(std::vector<std::uint8_t> bytes, std::string label);
};

struct ToolCall {
  std::string id;
  std::string name;
  core::json::Value arguments;
};

struct Message {
  struct System {
    std::string content;
  };
  struct User {
    std::string content;
    std::vector<ImagePart> images;
  };
  struct Assistant {
    std::string content;
    std::vector<ToolCall> tool_calls;
  };
  struct ToolResult {
    std::string call_id;
    std::string content;
    std::vector<ImagePart> images;
  };
  std::variant<System, User, Assistant, ToolResult> value;
};

struct ChatRequest {
  std::span<const Message> messages;
  std::span<const ToolSpec> tools;
};

enum class FinishReason : std::uint8_t { Stop, ToolCalls, Length, Other };

struct ChatTurn {
  std::string text;
  std::string reasoning;
  std::vector<ToolCall> tool_calls;
  FinishReason finish = FinishReason::Other;
};

// Borrowed text, valid during the callback only; never empty.
struct ProviderStreamEvent {
  enum class Kind : std::uint8_t { TextDelta, ReasoningDelta };
  Kind kind;
  std::string_view text;
};

class ProviderError {
 public:
  enum class Kind : std::uint8_t { NotConfigured, Unreachable, Http, BadResponse, Cancelled };

  static ProviderError not_configured(std::string text) { return {Kind::NotConfigured, std::move(text), 0}; }
  static ProviderError unreachable(std::string text) { return {Kind::Unreachable, std::move(text), 0}; }
  static ProviderError http(std::uint16_t status, std::string body) { return {Kind::Http, std::move(body), status}; }
  static ProviderError bad_response(std::string text) { return {Kind::BadResponse, std::move(text), 0}; }
  static ProviderError cancelled() { return {Kind::Cancelled, {}, 0}; }

  [[nodiscard]] Kind kind() const { return kind_; }
  // The variant's text; for Http the body excerpt.
  [[nodiscard]] const std::string& text() const { return text_; }
  [[nodiscard]] std::uint16_t status() const { return status_; }
  [[nodiscard]] std::string message() const;

  friend bool operator==(const ProviderError&, const ProviderError&) = default;

 private:
  ProviderError(Kind kind, std::string text, std::uint16_t status)
      : kind_(kind), text_(std::move(text)), status_(status) {}
  Kind kind_;
  std::string text_;
  std::uint16_t status_;
};

using CancelFlag = std::atomic<bool>;
using StreamCallback = std::function<void(const ProviderStreamEvent&)>;

class ChatProvider {
 public:
  virtual ~ChatProvider() = default;
  // Blocks until the answer is complete, an error ends it, or `cancel` is
  // seen set (then Cancelled, and no further events).
  [[nodiscard]] virtual std::expected<ChatTurn, ProviderError> chat(const ChatRequest& request,
                                                                    const CancelFlag& cancel,
                                                                    const StreamCallback& on_stream) const = 0;
};

}  // namespace velmora::ai

template <>
struct fmt::formatter<velmora::ai::ProviderError> : fmt::formatter<std::string_view> {
  auto format(const velmora::ai::ProviderError& e, format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(e.message(), ctx);
  }
};
