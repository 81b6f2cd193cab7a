#include "velmora/ai/openai_responses.hpp"

#include <map>
#include <mutex>

#include "http.hpp"
#include "velmora/core/json_parse.hpp"
#include "velmora/core/json_write.hpp"
#include "velmora/core/log.hpp"
#include "wire.hpp"

namespace velmora::ai {

namespace json = core::json;
namespace log = core::log;

namespace {

constexpr const char* kTarget = "velmora_ai::providers::openai_responses";

std::string compact(const json::Value& value) {
  auto text = json::to_compact(value);
  return text ? std::move(*text) : std::string("null");
}

bool is_blank(std::string_view s) { return s.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos; }

json::Value text_part(std::string_view type, std::string_view text) {
  json::Object part;
  part.insert_or_assign("type", type);
  part.insert_or_assign("text", text);
  return part;
}

const Message::ToolResult* find_result(std::span<const Message> messages, std::size_t from, std::string_view id) {
  for (std::size_t i = from; i < messages.size(); ++i) {
    if (const auto* r = std::get_if<Message::ToolResult>(&messages[i].value); r != nullptr && r->call_id == id) {
      return r;
    }
  }
  return nullptr;
}

// The answers to the latest calls, in history order.
std::vector<ReplayItem> replay_tool_outputs(const ReplayState& state, std::span<const Message> messages) {
  std::vector<ReplayItem> out;
  for (std::size_t i = state.assistant_index + 1; i < messages.size(); ++i) {
    if (const auto* r = std::get_if<Message::ToolResult>(&messages[i].value);
        r != nullptr && state.call_ids.contains(r->call_id)) {
      out.push_back(ReplayItem{std::nullopt, r->call_id});
    }
  }
  return out;
}

// The replayed items as input: output items verbatim, answers rebuilt from
// the history's current tool results. Nothing when an answer has no result.
std::optional<json::Array> replay_input(const ReplayState& state, std::span<const Message> messages) {
  json::Array out;
  std::vector<ReplayItem> items = state.items;
  for (auto& item : replay_tool_outputs(state, messages)) items.push_back(std::move(item));
  out.reserve(items.size());
  for (const ReplayItem& item : items) {
    if (item.output_item) {
      out.push_back(*item.output_item);
      continue;
    }
    const Message::ToolResult* result = find_result(messages, state.prefix_len, item.call_id);
    if (result == nullptr) return std::nullopt;
    out.push_back(tool_result_input(*result));
  }
  return out;
}

std::string output_text(const std::vector<json::Value>& items) {
  std::string text;
  for (const json::Value& item : items) {
    const json::Value* type = item.find("type");
    const json::Value* content = item.find("content");
    if (type == nullptr || !type->is_string() || type->as_string() != "message" || content == nullptr ||
        !content->is_array()) {
      continue;
    }
    for (const json::Value& part : content->as_array()) {
      const json::Value* ptype = part.find("type");
      const json::Value* ptext = part.find("text");
      if (ptype != nullptr && ptype->is_string() && ptype->as_string() == "output_text" && ptext != nullptr &&
          ptext->is_string()) {
        text += ptext->as_string();
      }
    }
  }
  return text;
}

std::string reasoning_summary(const std::vector<json::Value>& items) {
  std::string text;
  for (const json::Value& item : items) {
    const json::Value* type = item.find("type");
    const json::Value* summary = item.find("summary");
    if (type == nullptr || !type->is_string() || type->as_string() != "reasoning" || summary == nullptr ||
        !summary->is_array()) {
      continue;
    }
    for (const json::Value& part : summary->as_array()) {
      if (const json::Value* t = part.find("text"); t != nullptr && t->is_string()) text += t->as_string();
    }
  }
  return text;
}

std::expected<std::vector<ToolCall>, std::string> parse_function_calls(const std::vector<json::Value>& items) {
  std::vector<ToolCall> calls;
  for (const json::Value& item : items) {
    const json::Value* type = item.find("type");
    if (type == nullptr || !type->is_string() || type->as_string() != "function_call") continue;
    std::string id;
    const json::Value* call_id = item.find("call_id");
    const json::Value* plain_id = item.find("id");
    if (call_id != nullptr && call_id->is_string()) {
      id = call_id->as_string();
    } else if (plain_id != nullptr && plain_id->is_string()) {
      id = plain_id->as_string();
    }
    if (id.empty()) return std::unexpected("Responses function call is missing call_id");
    const json::Value* name = item.find("name");
    if (name == nullptr || !name->is_string() || name->as_string().empty()) {
      return std::unexpected("Responses function call " + id + " is missing a name");
    }
    const json::Value* args = item.find("arguments");
    const std::string_view text = args != nullptr && args->is_string() ? args->as_string() : std::string_view();
    ToolCall call{id, std::string(name->as_string()), json::Object{}};
    if (!is_blank(text)) {
      auto parsed = json::parse(text);
      if (!parsed) {
        return std::unexpected("Responses function call '" + call.name +
                               "' has unparseable arguments: " + parsed.error().text() + ": " + std::string(text));
      }
      call.arguments = std::move(*parsed);
    }
    calls.push_back(std::move(call));
  }
  return calls;
}

// The assembly of one streamed response, fed line by line.
class ResponsesStream {
 public:
  ResponsesStream(const CancelFlag& cancel, const StreamCallback& on_stream)
      : cancel_(cancel), on_stream_(on_stream), lines_([this](std::string_view l) { return line(l); }) {}

  bool feed(std::string_view bytes) {
    if (head_.size() < wire::kNoDataExcerpt) head_.append(bytes.substr(0, wire::kNoDataExcerpt - head_.size()));
    if (lines_.feed(bytes)) return true;
    return from_splitter();
  }

  bool finish_lines() { return error_ || terminal_ || lines_.finish() || from_splitter(); }

  std::optional<ProviderError>& error() { return error_; }
  const std::string& head() const { return head_; }
  bool saw_data() const { return saw_data_; }
  std::string text;
  std::string reasoning;
  std::map<std::uint64_t, json::Value> streamed;
  std::optional<ResponsesEvent> terminal_event;

 private:
  bool from_splitter() {
    if (!error_ && lines_.fault()) {
      error_ = ProviderError::unreachable("Responses stream read failed: " + *lines_.fault());
    }
    return false;
  }
  bool fail(ProviderError e) {
    error_ = std::move(e);
    return false;
  }
  bool append(std::string& to, std::string_view piece, ProviderStreamEvent::Kind kind) {
    if (piece.empty()) return true;
    if (to.size() + piece.size() > wire::kMaxTurnText) {
      return fail(ProviderError::bad_response("the answer's text is longer than 64 MiB"));
    }
    to.append(piece);
    on_stream_(ProviderStreamEvent{kind, piece});
    return true;
  }
  json::Object& function_item(std::uint64_t index, bool with_arguments) {
    auto [it, added] = streamed.try_emplace(index);
    if (added || !it->second.is_object()) {
      // A non-object item there cannot carry arguments; a fresh call item
      // takes its place.
      json::Object fresh;
      if (with_arguments) fresh.insert_or_assign("arguments", "");
      fresh.insert_or_assign("type", "function_call");
      it->second = std::move(fresh);
    }
    return it->second.as_object();
  }
  bool bounded(std::size_t size) {
    if (size > wire::kMaxTurnText)
      return fail(ProviderError::bad_response("the tool call arguments are longer than 64 MiB"));
    return true;
  }

  bool line(std::string_view line) {
    if (terminal_) return true;
    if (cancel_.load(std::memory_order_relaxed)) return fail(ProviderError::cancelled());
    if (!line.starts_with("data:")) return true;
    saw_data_ = true;
    std::string_view rest = line.substr(5);
    const auto first = rest.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos) return true;
    rest = rest.substr(first);
    rest = rest.substr(0, rest.find_last_not_of(" \t\r\n\f\v") + 1);
    if (rest == "[DONE]") {
      terminal_ = true;
      return true;
    }
    auto event = read_responses_event(rest);
    if (!event) {
      return fail(ProviderError::bad_response("bad Responses SSE event: " + event.error() + ": " + std::string(rest)));
    }
    using E = ResponsesEvent;
    return std::visit(
        [&](auto& e) -> bool {
          using T = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<T, E::OutputTextDelta>) {
            return append(text, e.delta, ProviderStreamEvent::Kind::TextDelta);
          } else if constexpr (std::is_same_v<T, E::ReasoningSummaryTextDelta>) {
            return append(reasoning, e.delta, ProviderStreamEvent::Kind::ReasoningDelta);
          } else if constexpr (std::is_same_v<T, E::OutputItemAdded> || std::is_same_v<T, E::OutputItemDone>) {
            streamed[e.output_index] = std::move(e.item);
            return true;
          } else if constexpr (std::is_same_v<T, E::FunctionCallArgumentsDelta>) {
            json::Object& item = function_item(e.output_index, true);
            json::Value& args = item["arguments"];
            if (args.is_string()) {
              if (!bounded(args.as_string().size() + e.delta.size())) return false;
              args = std::string(args.as_string()) + e.delta;
            } else {
              args = e.delta;
            }
            return true;
          } else if constexpr (std::is_same_v<T, E::FunctionCallArgumentsDone>) {
            function_item(e.output_index, false).insert_or_assign("arguments", e.arguments);
            return true;
          } else if constexpr (std::is_same_v<T, E::Completed> || std::is_same_v<T, E::Incomplete>) {
            terminal_event = ResponsesEvent{std::move(e)};
            terminal_ = true;
            return true;
          } else if constexpr (std::is_same_v<T, E::Failed>) {
            const bool has_message = e.response.error && !e.response.error->message.empty();
            return fail(ProviderError::bad_response(
                "Responses request failed: " +
                (has_message ? e.response.error->message : std::string("unknown provider error"))));
          } else if constexpr (std::is_same_v<T, E::Error>) {
            return fail(ProviderError::bad_response("Responses stream error: " + e.message));
          } else {
            return true;
          }
        },
        event->value);
  }

  const CancelFlag& cancel_;
  const StreamCallback& on_stream_;
  wire::LineSplitter lines_;
  std::string head_;
  bool saw_data_ = false;
  bool terminal_ = false;
  std::optional<ProviderError> error_;
};

}  // namespace

struct OpenAiResponsesProvider::State {
  explicit State(http::ClientOptions options) : client(std::move(options)) {}
  http::Client client;
  std::function<void(std::chrono::milliseconds)> retry_sleep;
  std::chrono::milliseconds list_limit = wire::kListLimit;
  std::atomic<bool> warned_plain_http{false};
  mutable std::mutex replay_mutex;
  std::optional<ReplayState> replay;
};

json::Value input_image_part(const ImagePart& image) {
  json::Object part;
  part.insert_or_assign("type", "input_image");
  part.insert_or_assign("image_url", wire::data_url(image));
  part.insert_or_assign("detail", "auto");
  return part;
}

json::Value tool_result_input(const Message::ToolResult& message) {
  json::Object item;
  item.insert_or_assign("type", "function_call_output");
  item.insert_or_assign("call_id", message.call_id);
  if (message.images.empty()) {
    item.insert_or_assign("output", message.content);
  } else {
    std::string text = message.content + "\n[attachments: ";
    for (std::size_t i = 0; i < message.images.size(); ++i) {
      if (i != 0) text += ", ";
      text += message.images[i].label;
    }
    text += "]";
    json::Array output;
    output.reserve(message.images.size() + 1);
    output.push_back(text_part("input_text", text));
    for (const ImagePart& image : message.images) output.push_back(input_image_part(image));
    item.insert_or_assign("output", std::move(output));
  }
  return item;
}

json::Array to_responses_input(std::span<const Message> messages) {
  json::Array input;
  input.reserve(messages.size());
  for (const Message& message : messages) {
    std::visit(
        [&](const auto& m) {
          using T = std::decay_t<decltype(m)>;
          if constexpr (std::is_same_v<T, Message::User>) {
            json::Array content;
            content.reserve(m.images.size() + 1);
            content.push_back(text_part("input_text", m.content));
            for (const ImagePart& image : m.images) content.push_back(input_image_part(image));
            json::Object item;
            item.insert_or_assign("role", "user");
            item.insert_or_assign("content", std::move(content));
            input.push_back(std::move(item));
          } else if constexpr (std::is_same_v<T, Message::Assistant>) {
            if (!m.content.empty()) {
              json::Object item;
              item.insert_or_assign("role", "assistant");
              item.insert_or_assign("content", json::Array{text_part("output_text", m.content)});
              input.push_back(std::move(item));
            }
            for (const ToolCall& call : m.tool_calls) {
              json::Object item;
              item.insert_or_assign("type", "function_call");
              item.insert_or_assign("call_id", call.id);
              item.insert_or_assign("name", call.name);
              item.insert_or_assign("arguments", compact(call.arguments));
              input.push_back(std::move(item));
            }
          } else if constexpr (std::is_same_v<T, Message::ToolResult>) {
            input.push_back(tool_result_input(m));
          }
        },
        message.value);
  }
  return input;
}

bool replay_matches(const ReplayState& state, std::span<const Message> messages) {
  if (state.assistant_index >= messages.size()) return false;
  const auto* assistant = std::get_if<Message::Assistant>(&messages[state.assistant_index].value);
  if (assistant == nullptr) return false;
  std::set<std::string> ids;
  for (const ToolCall& call : assistant->tool_calls) ids.insert(call.id);
  if (ids != state.call_ids) return false;
  std::set<std::string> answered;
  for (std::size_t i = state.assistant_index + 1; i < messages.size(); ++i) {
    if (const auto* r = std::get_if<Message::ToolResult>(&messages[i].value)) answered.insert(r->call_id);
  }
  return std::all_of(state.call_ids.begin(), state.call_ids.end(),
                     [&](const std::string& id) { return answered.contains(id); });
}

OpenAiResponsesProvider OpenAiResponsesProvider::create(std::string_view base_url, std::string_view model,
                                                        std::optional<std::string> api_key, bool reasoning_summaries,
                                                        TransportOptions transport) {
  OpenAiResponsesProvider p;
  p.base_url_ = trim_base_url(base_url);
  p.model_ = std::string(model);
  p.api_key_ = std::move(api_key);
  p.reasoning_summaries_ = reasoning_summaries;
  p.state_ = std::make_shared<State>(http::ClientOptions{std::move(transport.ca_pem)});
  p.state_->retry_sleep = std::move(transport.retry_sleep);
  if (transport.list_limit) p.state_->list_limit = *transport.list_limit;
  return p;
}

std::optional<ReplayState> OpenAiResponsesProvider::replay_state() const {
  std::lock_guard lock(state_->replay_mutex);
  return state_->replay;
}

void OpenAiResponsesProvider::clear_replay() const {
  std::lock_guard lock(state_->replay_mutex);
  state_->replay.reset();
}

json::Value OpenAiResponsesProvider::request_body(const ChatRequest& request) const {
  std::string instructions;
  bool first = true;
  for (const Message& m : request.messages) {
    if (const auto* s = std::get_if<Message::System>(&m.value)) {
      if (!first) instructions += "\n\n";
      instructions += s->content;
      first = false;
    }
  }
  const std::optional<ReplayState> replay = replay_state();
  json::Array input;
  std::optional<json::Array> replayed;
  if (replay && replay->prefix_len <= request.messages.size() && replay_matches(*replay, request.messages)) {
    replayed = replay_input(*replay, request.messages);
  }
  if (replayed) {
    input = to_responses_input(request.messages.subspan(0, replay->prefix_len));
    input.reserve(input.size() + replayed->size());
    for (json::Value& item : *replayed) input.push_back(std::move(item));
  } else {
    input = to_responses_input(request.messages);
  }
  json::Object body;
  body.insert_or_assign("model", model_);
  body.insert_or_assign("instructions", instructions);
  body.insert_or_assign("input", std::move(input));
  if (!request.tools.empty()) {
    json::Array tools;
    tools.reserve(request.tools.size());
    for (const ToolSpec& declared : request.tools) {
      json::Object tool;
      tool.insert_or_assign("type", "function");
      tool.insert_or_assign("name", declared.name);
      tool.insert_or_assign("description", declared.description);
      tool.insert_or_assign("parameters", declared.parameters);
      tool.insert_or_assign("strict", false);
      tools.push_back(std::move(tool));
    }
    body.insert_or_assign("tools", std::move(tools));
  }
  body.insert_or_assign("stream", true);
  body.insert_or_assign("store", false);
  body.insert_or_assign("include", json::Array{"reasoning.encrypted_content"});
  if (reasoning_summaries_) {
    json::Object reasoning;
    reasoning.insert_or_assign("summary", "auto");
    body.insert_or_assign("reasoning", std::move(reasoning));
  }
  return body;
}

void OpenAiResponsesProvider::update_replay(std::span<const Message> messages, const std::vector<ToolCall>& calls,
                                            const std::vector<json::Value>& output) const {
  std::lock_guard lock(state_->replay_mutex);
  if (calls.empty()) {
    state_->replay.reset();
    return;
  }
  std::optional<ReplayState> old = std::move(state_->replay);
  ReplayState next;
  if (old && replay_matches(*old, messages)) {
    next.items = std::move(old->items);
    for (auto& item : replay_tool_outputs(*old, messages)) next.items.push_back(std::move(item));
    next.prefix_len = old->prefix_len;
  } else {
    next.prefix_len = messages.size();
  }
  for (const json::Value& item : output) next.items.push_back(ReplayItem{item, {}});
  for (const ToolCall& call : calls) next.call_ids.insert(call.id);
  next.assistant_index = messages.size();
  state_->replay = std::move(next);
}

std::expected<ChatTurn, ProviderError> OpenAiResponsesProvider::chat(const ChatRequest& request,
                                                                     const CancelFlag& cancel,
                                                                     const StreamCallback& on_stream) const {
  auto result = [&]() -> std::expected<ChatTurn, ProviderError> {
    if (auto refused = wire::check_api_key(api_key_)) return std::unexpected(std::move(*refused));
    wire::PostContext post;
    post.client = &state_->client;
    post.url = base_url_ + "/responses";
    post.headers = {{"Content-Type", "application/json"}, {"Accept", "text/event-stream"}};
    if (api_key_) post.headers.push_back({"Authorization", "Bearer " + *api_key_});
    const std::string body = compact(request_body(request));
    post.body = body;
    post.api_key = api_key_ ? std::string_view(*api_key_) : std::string_view();
    post.read_failed_prefix = "Responses stream read failed: ";
    post.log_target = kTarget;
    wire::warn_plain_http(state_->warned_plain_http, kTarget, post.url, api_key_);

    ResponsesStream stream(cancel, on_stream);
    wire::StreamSink sink;
    wire::feed_into(sink, stream);
    auto sent = wire::send_with_retry(post, cancel, sink, wire::RetryPolicy{state_->retry_sleep});
    if (!sent) return std::unexpected(std::move(sent.error()));
    stream.finish_lines();
    if (stream.error()) return std::unexpected(std::move(*stream.error()));
    if (cancel.load(std::memory_order_relaxed)) return std::unexpected(ProviderError::cancelled());
    if (!stream.saw_data()) {
      return std::unexpected(ProviderError::bad_response(
          "the answer carried no stream data: " + std::string(wire::utf8_prefix(stream.head(), wire::kNoDataExcerpt))));
    }
    if (!stream.terminal_event) {
      return std::unexpected(ProviderError::bad_response("Responses stream ended without a terminal event"));
    }
    const ResponseEnvelope* envelope = nullptr;
    bool cut_short = false;
    if (auto* done = std::get_if<ResponsesEvent::Completed>(&stream.terminal_event->value)) {
      envelope = &done->response;
    } else {
      auto& incomplete = std::get<ResponsesEvent::Incomplete>(stream.terminal_event->value);
      envelope = &incomplete.response;
      const std::string reason =
          envelope->incomplete_details ? envelope->incomplete_details->reason : std::string("unknown");
      if (reason != "max_output_tokens" && reason != "max_tokens") {
        return std::unexpected(ProviderError::bad_response("Responses request was incomplete: " + reason));
      }
      cut_short = true;
    }
    std::vector<json::Value> items = envelope->output;
    if (items.empty()) {
      for (auto& [index, item] : stream.streamed) items.push_back(std::move(item));
    }
    ChatTurn turn;
    turn.text = std::move(stream.text);
    if (turn.text.empty()) {
      turn.text = output_text(items);
      if (!turn.text.empty()) on_stream(ProviderStreamEvent{ProviderStreamEvent::Kind::TextDelta, turn.text});
    }
    turn.reasoning = std::move(stream.reasoning);
    if (turn.reasoning.empty()) {
      turn.reasoning = reasoning_summary(items);
      if (!turn.reasoning.empty()) {
        on_stream(ProviderStreamEvent{ProviderStreamEvent::Kind::ReasoningDelta, turn.reasoning});
      }
    }
    if (!cut_short) {
      auto calls = parse_function_calls(items);
      if (!calls) return std::unexpected(ProviderError::bad_response(calls.error()));
      turn.tool_calls = std::move(*calls);
    }
    turn.finish = cut_short                  ? FinishReason::Length
                  : !turn.tool_calls.empty() ? FinishReason::ToolCalls
                                             : FinishReason::Stop;
    update_replay(request.messages, turn.tool_calls, items);
    return turn;
  }();
  if (!result) {
    clear_replay();
    return std::unexpected(
        wire::scrub(std::move(result.error()), base_url_, api_key_ ? std::string_view(*api_key_) : std::string_view()));
  }
  return result;
}

std::expected<std::string, ProviderError> OpenAiResponsesProvider::test_connection() const {
  if (auto refused = wire::check_api_key(api_key_)) return std::unexpected(std::move(*refused));
  std::vector<http::Header> headers;
  if (api_key_) headers.push_back({"Authorization", "Bearer " + *api_key_});
  auto body =
      wire::get_document(state_->client, base_url_ + "/models", headers,
                         api_key_ ? std::string_view(*api_key_) : std::string_view(), kTarget, state_->list_limit);
  if (!body) return std::unexpected(std::move(body.error()));
  auto parsed = json::parse(*body);
  if (!parsed) return std::unexpected(ProviderError::bad_response("bad /models response: " + parsed.error().text()));
  const json::Value* data = parsed->find("data");
  return connected_text(data != nullptr && data->is_array() ? data->as_array().size() : 0);
}

}  // namespace velmora::ai
