#pragma once
// The Responses client: every turn is one streamed request carrying the whole
// conversation; the server stores nothing, and the output items of the latest
// response (encrypted reasoning included) are replayed in the next request.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "velmora/ai/openai_compat.hpp"
#include "velmora/ai/provider.hpp"
#include "velmora/core/json_value.hpp"

namespace velmora::ai {

struct ResponseApiError {
  std::string message;
};
struct IncompleteDetails {
  std::string reason;
};
struct ResponseEnvelope {
  std::vector<core::json::Value> output;
  std::optional<ResponseApiError> error;
  std::optional<IncompleteDetails> incomplete_details;
};

struct ResponsesEvent {
  struct OutputTextDelta {
    std::string delta;
  };
  struct ReasoningSummaryTextDelta {
    std::string delta;
  };
  struct OutputItemAdded {
    std::uint64_t output_index = 0;
    core::json::Value item;
  };
  struct FunctionCallArgumentsDelta {
    std::uint64_t output_index = 0;
    std::string delta;
  };
  struct FunctionCallArgumentsDone {
    std::uint64_t output_index = 0;
    std::string arguments;
  };
  struct OutputItemDone {
    std::uint64_t output_index = 0;
    core::json::Value item;
  };
  struct Completed {
    ResponseEnvelope response;
  };
  struct Incomplete {
    ResponseEnvelope response;
  };
  struct Failed {
    ResponseEnvelope response;
  };
  struct Error {
    std::string message;
  };
  struct Other {};
  std::variant<OutputTextDelta, ReasoningSummaryTextDelta, OutputItemAdded, FunctionCallArgumentsDelta,
               FunctionCallArgumentsDone, OutputItemDone, Completed, Incomplete, Failed, Error, Other>
      value;
};

// Reads the event of one data line; the error is one line of text.
std::expected<ResponsesEvent, std::string> read_responses_event(std::string_view text);

// One replayed input item: an output item kept verbatim, or the answer to a
// call, which is rebuilt from the current tool-result message every time so
// that old images never ride along.
struct ReplayItem {
  std::optional<core::json::Value> output_item;
  std::string call_id;
  friend bool operator==(const ReplayItem&, const ReplayItem&) = default;
};

struct ReplayState {
  std::vector<ReplayItem> items;
  std::set<std::string> call_ids;
  std::size_t prefix_len = 0;
  std::size_t assistant_index = 0;
  friend bool operator==(const ReplayState&, const ReplayState&) = default;
};

bool replay_matches(const ReplayState& state, std::span<const Message> messages);
core::json::Array to_responses_input(std::span<const Message> messages);
core::json::Value tool_result_input(const Message::ToolResult& message);
core::json::Value input_image_part(const ImagePart& image);

class OpenAiResponsesProvider final : public ChatProvider {
 public:
  static OpenAiResponsesProvider create(std::string_view base_url, std::string_view model,
                                        std::optional<std::string> api_key, bool reasoning_summaries,
                                        TransportOptions transport = {});

  [[nodiscard]] std::expected<ChatTurn, ProviderError> chat(const ChatRequest& request, const CancelFlag& cancel,
                                                            const StreamCallback& on_stream) const override;
  [[nodiscard]] std::expected<std::string, ProviderError> test_connection() const;

  [[nodiscard]] core::json::Value request_body(const ChatRequest& request) const;
  [[nodiscard]] std::optional<ReplayState> replay_state() const;
  void clear_replay() const;

  [[nodiscard]] const std::string& base_url() const { return base_url_; }
  [[nodiscard]] const std::string& model() const { return model_; }
  [[nodiscard]] bool reasoning_summaries() const { return reasoning_summaries_; }

 private:
  OpenAiResponsesProvider() = default;
  struct State;
  void update_replay(std::span<const Message> messages, const std::vector<ToolCall>& calls,
                     const std::vector<core::json::Value>& output) const;
  std::string base_url_;
  std::string model_;
  std::optional<std::string> api_key_;
  bool reasoning_summaries_ = true;
  std::shared_ptr<State> state_;
};

}  // namespace velmora::ai
