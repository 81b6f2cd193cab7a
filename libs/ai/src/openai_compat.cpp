#include "velmora/ai/openai_compat.hpp"

#include <atomic>

#include "http.hpp"
#include "velmora/core/json_parse.hpp"
#include "velmora/core/json_write.hpp"
#include "velmora/core/log.hpp"
#include "wire.hpp"

namespace velmora::ai {

namespace json = core::json;
namespace log = core::log;

namespace {

constexpr const char* kTarget = "velmora_ai::providers::openai_compat";
constexpr const char* kReferer = "https://velmora.app";

std::string compact(const json::Value& value) {
  auto text = json::to_compact(value);
  // Values built here hold only finite numbers and valid text.
  return text ? std::move(*text) : std::string("null");
}

bool is_blank(std::string_view s) { return s.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos; }

// The assembly of one streamed answer, fed line by line.
class CompatStream {
 public:
  CompatStream(const CancelFlag& cancel, const StreamCallback& on_stream)
      : cancel_(cancel), on_stream_(on_stream), lines_([this](std::string_view line) { return this->line(line); }) {}

  bool feed(std::string_view bytes) {
    if (head_.size() < wire::kNoDataExcerpt) {
      head_.append(bytes.substr(0, wire::kNoDataExcerpt - head_.size()));
    }
    return lines_.feed(bytes) || stop_from_splitter();
  }

  std::expected<ChatTurn, ProviderError> finish() {
    if (!error_ && !lines_.finish()) stop_from_splitter();
    if (error_) return std::unexpected(std::move(*error_));
    if (!saw_data_) {
      return std::unexpected(ProviderError::bad_response("the answer carried no stream data: " +
                                                         std::string(wire::utf8_prefix(head_, wire::kNoDataExcerpt))));
    }
    ChatTurn turn;
    turn.text = std::move(text_);
    turn.finish = finish_;
    turn.tool_calls.reserve(calls_.size());
    for (auto& call : calls_) {
      ToolCall out{std::move(call.id), std::move(call.name), json::Object{}};
      if (!is_blank(call.arguments)) {
        auto parsed = json::parse(call.arguments);
        if (!parsed) {
          return std::unexpected(ProviderError::bad_response("tool call '" + out.name +
                                                             "' has unparseable arguments: " + parsed.error().text() +
                                                             ": " + call.arguments));
        }
        out.arguments = std::move(*parsed);
      }
      turn.tool_calls.push_back(std::move(out));
    }
    if (turn.finish == FinishReason::Other && !turn.tool_calls.empty()) turn.finish = FinishReason::ToolCalls;
    return turn;
  }

  std::optional<ProviderError>& error() { return error_; }

 private:
  struct PartialCall {
    std::string id;
    std::string name;
    std::string arguments;
  };

  bool stop_from_splitter() {
    if (!error_ && lines_.fault()) error_ = ProviderError::unreachable("stream read failed: " + *lines_.fault());
    return false;
  }

  bool fail(ProviderError e) {
    error_ = std::move(e);
    return false;
  }

  bool append_bounded(std::string& to, std::string_view piece, const char* what) {
    if (to.size() + piece.size() > wire::kMaxTurnText) {
      return fail(ProviderError::bad_response(std::string(what) + " is longer than 64 MiB"));
    }
    to.append(piece);
    return true;
  }

  bool line(std::string_view line) {
    if (done_) return true;
    if (cancel_.load(std::memory_order_relaxed)) return fail(ProviderError::cancelled());
    if (line.size() < 5 || !line.starts_with("data:")) return true;
    saw_data_ = true;
    std::string_view rest = line.substr(5);
    const auto first = rest.find_first_not_of(" \t\r\n\f\v");
    rest = first == std::string_view::npos ? std::string_view() : rest.substr(first);
    rest = rest.substr(0, rest.find_last_not_of(" \t\r\n\f\v") + 1);
    if (rest == "[DONE]") {
      done_ = true;
      return true;
    }
    auto chunk = json::parse(rest);
    if (!chunk) {
      return fail(ProviderError::bad_response("bad SSE chunk: " + chunk.error().text() + ": " + std::string(rest)));
    }
    const json::Value* choices = chunk->find("choices");
    if (choices == nullptr || !choices->is_array() || choices->as_array().empty()) return true;
    const json::Value& choice = choices->as_array()[0];
    if (const json::Value* reason = choice.find("finish_reason"); reason != nullptr && reason->is_string()) {
      const auto r = reason->as_string();
      finish_ = r == "stop"         ? FinishReason::Stop
                : r == "tool_calls" ? FinishReason::ToolCalls
                : r == "length"     ? FinishReason::Length
                                    : FinishReason::Other;
    }
    const json::Value* delta = choice.find("delta");
    if (delta == nullptr) return true;
    if (const json::Value* content = delta->find("content");
        content != nullptr && content->is_string() && !content->as_string().empty()) {
      if (!append_bounded(text_, content->as_string(), "the answer's text")) return false;
      on_stream_(ProviderStreamEvent{ProviderStreamEvent::Kind::TextDelta, content->as_string()});
    }
    const json::Value* tool_calls = delta->find("tool_calls");
    if (tool_calls == nullptr || !tool_calls->is_array()) return true;
    for (const json::Value& fragment : tool_calls->as_array()) {
      std::uint64_t slot = 0;
      if (const json::Value* index = fragment.find("index");
          index != nullptr && index->is_integer() && !index->is_negative_integer()) {
        slot = index->magnitude();
      }
      // A slot per index: a wild index would make billions of them.
      if (slot > wire::kMaxToolIndex) {
        return fail(ProviderError::bad_response(fmt::format("tool call index {} is out of range", slot)));
      }
      if (slot >= calls_.size()) calls_.resize(slot + 1);
      PartialCall& call = calls_[slot];
      if (const json::Value* id = fragment.find("id"); id != nullptr && id->is_string()) {
        if (!append_bounded(call.id, id->as_string(), "a tool call id")) return false;
      }
      const json::Value* function = fragment.find("function");
      if (function == nullptr) continue;
      if (const json::Value* name = function->find("name"); name != nullptr && name->is_string()) {
        if (!append_bounded(call.name, name->as_string(), "a tool call name")) return false;
      }
      if (const json::Value* args = function->find("arguments"); args != nullptr && args->is_string()) {
        arguments_total_ += args->as_string().size();
        if (arguments_total_ > wire::kMaxTurnText) {
          return fail(ProviderError::bad_response("the tool call arguments are longer than 64 MiB"));
        }
        call.arguments.append(args->as_string());
      }
    }
    return true;
  }

  const CancelFlag& cancel_;
  const StreamCallback& on_stream_;
  wire::LineSplitter lines_;
  std::string text_;
  std::string head_;
  std::vector<PartialCall> calls_;
  std::size_t arguments_total_ = 0;
  FinishReason finish_ = FinishReason::Other;
  bool saw_data_ = false;
  bool done_ = false;
  std::optional<ProviderError> error_;
};

json::Value to_openai(const Message& message) {
  return std::visit(
      [](const auto& m) -> json::Value {
        using T = std::decay_t<decltype(m)>;
        json::Object out;
        if constexpr (std::is_same_v<T, Message::System>) {
          out.insert_or_assign("role", "system");
          out.insert_or_assign("content", m.content);
        } else if constexpr (std::is_same_v<T, Message::User>) {
          out.insert_or_assign("role", "user");
          if (m.images.empty()) {
            out.insert_or_assign("content", m.content);
          } else {
            json::Array parts;
            parts.reserve(m.images.size() + 1);
            parts.push_back(json::Object{});
            parts[0].as_object().insert_or_assign("type", "text");
            parts[0].as_object().insert_or_assign("text", m.content);
            for (const ImagePart& image : m.images) parts.push_back(image_url_part(image));
            out.insert_or_assign("content", std::move(parts));
          }
        } else if constexpr (std::is_same_v<T, Message::Assistant>) {
          out.insert_or_assign("role", "assistant");
          out.insert_or_assign("content", m.content);
          if (!m.tool_calls.empty()) {
            json::Array calls;
            calls.reserve(m.tool_calls.size());
            for (const ToolCall& call : m.tool_calls) {
              json::Object function;
              function.insert_or_assign("name", call.name);
              function.insert_or_assign("arguments", compact(call.arguments));
              json::Object entry;
              entry.insert_or_assign("id", call.id);
              entry.insert_or_assign("type", "function");
              entry.insert_or_assign("function", std::move(function));
              calls.push_back(std::move(entry));
            }
            out.insert_or_assign("tool_calls", std::move(calls));
          }
        }
        return out;
      },
      message.value);
}

}  // namespace

struct OpenAiCompatProvider::State {
  explicit State(http::ClientOptions options) : client(std::move(options)) {}
  http::Client client;
  std::function<void(std::chrono::milliseconds)> retry_sleep;
  std::chrono::milliseconds list_limit = wire::kListLimit;
  std::atomic<bool> warned_plain_http{false};
};

std::string trim_base_url(std::string_view base_url) {
  while (base_url.ends_with('/')) base_url.remove_suffix(1);
  return std::string(base_url);
}

std::string connected_text(std::size_t models) {
  if (models == 0) return "Connected.";
  if (models == 1) return "Connected \u00b7 1 model available.";
  return fmt::format("Connected \u00b7 {} models available.", models);
}

OpenAiCompatProvider OpenAiCompatProvider::with_extras(std::string_view base_url, std::string_view model,
                                                       std::optional<std::string> api_key, OpenAiCompatExtras extras,
                                                       TransportOptions transport) {
  OpenAiCompatProvider p;
  p.base_url_ = trim_base_url(base_url);
  p.model_ = std::string(model);
  p.api_key_ = std::move(api_key);
  p.extras_ = std::move(extras);
  p.state_ = std::make_shared<State>(http::ClientOptions{std::move(transport.ca_pem)});
  p.state_->retry_sleep = std::move(transport.retry_sleep);
  if (transport.list_limit) p.state_->list_limit = *transport.list_limit;
  return p;
}

json::Value image_url_part(const ImagePart& image) {
  json::Object url;
  url.insert_or_assign("url", wire::data_url(image));
  json::Object part;
  part.insert_or_assign("type", "image_url");
  part.insert_or_assign("image_url", std::move(url));
  return part;
}

json::Array to_openai_messages(std::span<const Message> messages) {
  json::Array out;
  out.reserve(messages.size());
  std::size_t i = 0;
  while (i < messages.size()) {
    if (!std::holds_alternative<Message::ToolResult>(messages[i].value)) {
      out.push_back(to_openai(messages[i]));
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < messages.size() && std::holds_alternative<Message::ToolResult>(messages[end].value)) ++end;
    std::string line;
    json::Array images;
    for (std::size_t k = i; k < end; ++k) {
      const auto& result = std::get<Message::ToolResult>(messages[k].value);
      json::Object tool;
      tool.insert_or_assign("role", "tool");
      tool.insert_or_assign("tool_call_id", result.call_id);
      tool.insert_or_assign("content", result.content);
      out.push_back(std::move(tool));
      if (result.images.empty()) continue;
      if (!line.empty()) line += "; ";
      line += result.call_id;
      line += ": ";
      for (std::size_t n = 0; n < result.images.size(); ++n) {
        if (n != 0) line += ", ";
        line += result.images[n].label;
        images.push_back(image_url_part(result.images[n]));
      }
    }
    if (!images.empty()) {
      json::Array content;
      content.reserve(images.size() + 1);
      json::Object text;
      text.insert_or_assign("type", "text");
      text.insert_or_assign("text", "[tool attachments: " + line + "]");
      content.push_back(std::move(text));
      for (json::Value& image : images) content.push_back(std::move(image));
      json::Object user;
      user.insert_or_assign("role", "user");
      user.insert_or_assign("content", std::move(content));
      out.push_back(std::move(user));
    }
    i = end;
  }
  return out;
}

json::Value OpenAiCompatProvider::request_body(const ChatRequest& request) const {
  json::Object body;
  body.insert_or_assign("model", model_);
  body.insert_or_assign("stream", true);
  body.insert_or_assign("messages", to_openai_messages(request.messages));
  if (!request.tools.empty()) {
    json::Array tools;
    tools.reserve(request.tools.size());
    for (const ToolSpec& declared : request.tools) {
      json::Object function;
      function.insert_or_assign("name", declared.name);
      function.insert_or_assign("description", declared.description);
      function.insert_or_assign("parameters", declared.parameters);
      json::Object entry;
      entry.insert_or_assign("type", "function");
      entry.insert_or_assign("function", std::move(function));
      tools.push_back(std::move(entry));
    }
    body.insert_or_assign("tools", std::move(tools));
  }
  if (extras_.provider_order && !extras_.provider_order->empty()) {
    json::Array order;
    for (const std::string& name : *extras_.provider_order) order.push_back(name);
    json::Object provider;
    provider.insert_or_assign("order", std::move(order));
    provider.insert_or_assign("allow_fallbacks", extras_.allow_fallbacks);
    body.insert_or_assign("provider", std::move(provider));
  }
  return body;
}

namespace {

std::vector<http::Header> auth_headers(const std::optional<std::string>& api_key, const OpenAiCompatExtras& extras) {
  std::vector<http::Header> headers;
  if (api_key) headers.push_back({"Authorization", "Bearer " + *api_key});
  if (extras.attribution) {
    headers.push_back({"HTTP-Referer", kReferer});
    headers.push_back({"X-Title", "Velmora"});
  }
  return headers;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

std::expected<ChatTurn, ProviderError> OpenAiCompatProvider::chat(const ChatRequest& request, const CancelFlag& cancel,
                                                                  const StreamCallback& on_stream) const {
  if (auto refused = wire::check_api_key(api_key_)) return std::unexpected(std::move(*refused));
  wire::PostContext post;
  post.client = &state_->client;
  post.url = base_url_ + "/chat/completions";
  post.headers.push_back({"Content-Type", "application/json"});
  for (auto& h : auth_headers(api_key_, extras_)) post.headers.push_back(std::move(h));
  const std::string body = compact(request_body(request));
  post.body = body;
  post.api_key = api_key_ ? std::string_view(*api_key_) : std::string_view();
  post.read_failed_prefix = "stream read failed: ";
  post.log_target = kTarget;
  wire::warn_plain_http(state_->warned_plain_http, kTarget, post.url, api_key_);

  CompatStream stream(cancel, on_stream);
  wire::StreamSink sink;
  wire::feed_into(sink, stream);
  auto sent = wire::send_with_retry(post, cancel, sink, wire::RetryPolicy{state_->retry_sleep});
  if (!sent) {
    ProviderError e = wire::scrub(std::move(sent.error()), post.url, post.api_key);
    if (e.kind() == ProviderError::Kind::Http && e.status() == 400) {
      const std::string lower = ascii_lower(e.text());
      if ((lower.find("reasoning_effort") != std::string::npos ||
           lower.find("reasoning effort") != std::string::npos) &&
          (lower.find("tool") != std::string::npos || lower.find("function") != std::string::npos)) {
        e = ProviderError::http(400, e.text() +
                                         "\nThis reasoning model cannot call tools through Chat Completions. In "
                                         "Settings \u2192 AI provider, choose the Responses API protocol.");
      }
    }
    return std::unexpected(std::move(e));
  }
  auto turn = stream.finish();
  if (!turn) return std::unexpected(wire::scrub(std::move(turn.error()), post.url, post.api_key));
  return turn;
}

std::expected<ChatTurn, ProviderError> consume_sse(std::string_view body, const CancelFlag& cancel,
                                                   const StreamCallback& on_stream) {
  CompatStream stream(cancel, on_stream);
  if (!stream.feed(body) && stream.error()) return std::unexpected(std::move(*stream.error()));
  return stream.finish();
}

std::expected<std::vector<std::string>, ProviderError> OpenAiCompatProvider::list_models() const {
  if (auto refused = wire::check_api_key(api_key_)) return std::unexpected(std::move(*refused));
  const std::string url = base_url_ + "/models";
  wire::warn_plain_http(state_->warned_plain_http, kTarget, url, api_key_);
  auto body =
      wire::get_document(state_->client, url, auth_headers(api_key_, extras_),
                         api_key_ ? std::string_view(*api_key_) : std::string_view(), kTarget, state_->list_limit);
  if (!body) return std::unexpected(std::move(body.error()));
  auto parsed = json::parse(*body);
  if (!parsed) return std::unexpected(ProviderError::bad_response("bad /models response: " + parsed.error().text()));
  std::vector<std::string> ids;
  if (const json::Value* data = parsed->find("data"); data != nullptr && data->is_array()) {
    for (const json::Value& entry : data->as_array()) {
      if (const json::Value* id = entry.find("id"); id != nullptr && id->is_string()) {
        ids.emplace_back(id->as_string());
      }
    }
  }
  return ids;
}

std::expected<std::string, ProviderError> OpenAiCompatProvider::test_connection() const {
  auto ids = list_models();
  if (!ids) return std::unexpected(std::move(ids.error()));
  return connected_text(ids->size());
}

}  // namespace velmora::ai
