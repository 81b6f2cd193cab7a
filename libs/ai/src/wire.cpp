#include "wire.hpp"

#include <openssl/evp.h>

#include <cstring>
#include <thread>

#include "velmora/core/json_write.hpp"
#include "velmora/core/log.hpp"

namespace velmora::ai::wire {

namespace log = core::log;

namespace {

// EVP_EncodeBlock takes an int length; whole 3-byte groups keep the pieces
// joinable. It also writes a NUL after its output: the last group goes through
// a scratch buffer so a range never writes past its own end (a neighbouring
// range may be written at the same time).
void encode_base64_range(unsigned char* dst, const std::uint8_t* src, std::size_t size) {
  if (size == 0) return;
  const std::size_t tail = size % 3 == 0 ? 3 : size % 3;
  const std::size_t body = size - tail;
  constexpr std::size_t kPiece = 3 * 1024 * 1024;
  std::size_t done = 0;
  while (done < body) {
    const std::size_t n = std::min(kPiece, body - done);
    const int written = EVP_EncodeBlock(dst, src + done, static_cast<int>(n));
    dst += written;
    done += n;
  }
  unsigned char last[5];
  EVP_EncodeBlock(last, src + body, static_cast<int>(tail));
  std::memcpy(dst, last, 4);
}

}  // namespace

void append_base64(std::string& out, std::span<const std::uint8_t> bytes) {
  const std::size_t start = out.size();
  const std::size_t encoded = 4 * ((bytes.size() + 2) / 3);
  out.resize(start + encoded);
  auto* dst = reinterpret_cast<unsigned char*>(out.data() + start);
  // Large images (a request can carry tens of MiB) are split into 3-byte
  // aligned stripes encoded side by side; each stripe's output has a fixed place.
  constexpr std::size_t kStripeMin = 2 * 1024 * 1024;
  const std::size_t cores = std::max(1U, std::thread::hardware_concurrency());
  const std::size_t stripes = std::min<std::size_t>({cores, 8, bytes.size() / kStripeMin});
  if (stripes <= 1) {
    encode_base64_range(dst, bytes.data(), bytes.size());
    return;
  }
  const std::size_t groups = bytes.size() / 3;
  const std::size_t per = (groups / stripes) * 3;
  std::vector<std::jthread> workers;
  workers.reserve(stripes - 1);
  for (std::size_t i = 1; i < stripes; ++i) {
    const std::size_t from = i * per;
    const std::size_t size = i + 1 == stripes ? bytes.size() - from : per;
    workers.emplace_back(
        [dst, from, size, src = bytes.data()] { encode_base64_range(dst + from / 3 * 4, src + from, size); });
  }
  encode_base64_range(dst, bytes.data(), per);
}

std::string data_url(const ImagePart& image) {
  static const std::vector<std::uint8_t> kEmpty;
  const auto& bytes = image.data ? *image.data : kEmpty;
  std::string url;
  url.reserve(5 + image.media_type.size() + 8 + 4 * ((bytes.size() + 2) / 3));
  url += "data:";
  url += image.media_type;
  url += ";base64,";
  append_base64(url, bytes);
  return url;
}

std::string_view utf8_prefix(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

std::string error_body_excerpt(std::string_view body, std::size_t limit) {
  if (!core::json::is_valid_utf8(body)) return "<unreadable error body>";
  if (body.size() <= limit) return std::string(body);
  return std::string(utf8_prefix(body, limit)) + "\u2026";
}

bool LineSplitter::line(std::string_view text) {
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  if (!core::json::is_valid_utf8(text)) {
    fault_ = "a stream line is not valid UTF-8";
    return false;
  }
  return handler_(text);
}

bool LineSplitter::feed(std::string_view bytes) {
  while (!bytes.empty()) {
    const auto nl = bytes.find('\n');
    if (nl == std::string_view::npos) {
      if (pending_.size() + bytes.size() > kMaxLine) {
        fault_ = "a stream line is longer than 16 MiB";
        return false;
      }
      pending_.append(bytes);
      return true;
    }
    bool ok = true;
    if (pending_.empty()) {
      if (nl > kMaxLine) {
        fault_ = "a stream line is longer than 16 MiB";
        return false;
      }
      ok = line(bytes.substr(0, nl));
    } else {
      if (pending_.size() + nl > kMaxLine) {
        fault_ = "a stream line is longer than 16 MiB";
        return false;
      }
      pending_.append(bytes.substr(0, nl));
      ok = line(pending_);
      pending_.clear();
    }
    if (!ok) return false;
    bytes.remove_prefix(nl + 1);
  }
  return true;
}

bool LineSplitter::finish() {
  if (pending_.empty()) return true;
  std::string last = std::move(pending_);
  pending_.clear();
  return line(last);
}

std::string clean_text(std::string text, std::string_view url, std::string_view api_key) {
  // User-info of the address ("user:pw@") would otherwise leak through any
  // description that quotes the address.
  const auto scheme = url.find("://");
  if (scheme != std::string_view::npos) {
    const auto authority = url.substr(scheme + 3, url.find_first_of("/?#", scheme + 3) - (scheme + 3));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
      const auto info = authority.substr(0, at);
      http::redact_secret(text, info);
    }
    const auto query = url.find('?');
    if (query != std::string_view::npos && query + 1 < url.size()) {
      http::redact_secret(text, url.substr(query + 1));
    }
  }
  http::redact_secret(text, api_key);
  return text;
}

ProviderError scrub(ProviderError error, std::string_view url, std::string_view api_key) {
  switch (error.kind()) {
    case ProviderError::Kind::NotConfigured:
      return ProviderError::not_configured(clean_text(error.text(), url, api_key));
    case ProviderError::Kind::Unreachable: return ProviderError::unreachable(clean_text(error.text(), url, api_key));
    case ProviderError::Kind::Http: return ProviderError::http(error.status(), clean_text(error.text(), url, api_key));
    case ProviderError::Kind::BadResponse: return ProviderError::bad_response(clean_text(error.text(), url, api_key));
    case ProviderError::Kind::Cancelled: break;
  }
  return error;
}

std::optional<ProviderError> check_api_key(const std::optional<std::string>& api_key) {
  if (api_key && http::has_control_character(*api_key)) {
    return ProviderError::not_configured("the API key contains a line break or another control character");
  }
  return std::nullopt;
}

namespace {

bool retryable_status(long status) { return status == 408 || status == 429 || (status >= 500 && status <= 599); }

// Sleeps `wait` in slices, watching `cancel`; false when cancelled.
bool wait_watching(std::chrono::milliseconds wait, const CancelFlag& cancel, const RetryPolicy& policy) {
  while (wait.count() > 0) {
    const auto slice = std::min(wait, http::kPollSlice);
    if (policy.sleep) {
      policy.sleep(slice);
    } else {
      std::this_thread::sleep_for(slice);
    }
    wait -= slice;
    if (cancel.load(std::memory_order_relaxed)) return false;
  }
  return !cancel.load(std::memory_order_relaxed);
}

}  // namespace

std::expected<void, ProviderError> send_with_retry(const PostContext& post, const CancelFlag& cancel, StreamSink& sink,
                                                   const RetryPolicy& policy) {
  static constexpr std::chrono::milliseconds kWaits[] = {std::chrono::milliseconds(300),
                                                         std::chrono::milliseconds(900)};
  if (cancel.load(std::memory_order_relaxed)) return std::unexpected(ProviderError::cancelled());
  const std::string shown_url = http::redact_url(post.url);
  http::Request request;
  request.post = true;
  request.url = post.url;
  request.headers = post.headers;
  request.body = post.body;
  const http::BodySink body_sink = [&sink](std::string_view bytes) { return sink.feed(bytes); };

  for (int attempt = 0;; ++attempt) {
    VELMORA_LOG_DEBUG(post.log_target, "model request sent", {{"url", shown_url}, {"attempt", attempt + 1}});
    auto result = post.client->perform(request, &cancel, body_sink);
    std::optional<ProviderError> failure;
    bool retry = false;
    if (result) {
      const long status = result->status;
      if (status >= 200 && status < 300) return {};
      failure = ProviderError::http(static_cast<std::uint16_t>(status),
                                    clean_text(error_body_excerpt(result->error_body, 500), post.url, post.api_key));
      retry = retryable_status(status);
      VELMORA_LOG_DEBUG(post.log_target, "model request answered with an error status",
                        {{"url", shown_url}, {"status", status}});
    } else {
      switch (result.error().kind) {
        case http::Failure::Kind::Cancelled: return std::unexpected(ProviderError::cancelled());
        case http::Failure::Kind::Aborted:
          return std::unexpected(sink.error ? *sink.error : ProviderError::cancelled());
        case http::Failure::Kind::Transport:
          if (result.error().after_head) {
            return std::unexpected(ProviderError::unreachable(
                clean_text(std::string(post.read_failed_prefix) + result.error().description, post.url, post.api_key)));
          }
          failure = ProviderError::unreachable(
              clean_text(shown_url + ": " + result.error().description, post.url, post.api_key));
          retry = true;
          VELMORA_LOG_DEBUG(post.log_target, "model request failed", {{"url", shown_url}, {"error", failure->text()}});
          break;
      }
    }
    if (!retry || attempt == 2) return std::unexpected(std::move(*failure));
    if (!wait_watching(kWaits[attempt], cancel, policy)) return std::unexpected(ProviderError::cancelled());
  }
}

std::expected<std::string, ProviderError> get_document(const http::Client& client, const std::string& url,
                                                       const std::vector<http::Header>& headers,
                                                       std::string_view api_key, const char* log_target,
                                                       std::chrono::milliseconds limit) {
  const std::string shown_url = http::redact_url(url);
  http::Request request;
  request.url = url;
  request.headers = headers;
  request.overall_limit = limit;
  std::string body;
  bool too_large = false;
  const http::BodySink sink = [&](std::string_view bytes) {
    if (body.size() + bytes.size() > kMaxModelList) {
      too_large = true;
      return false;
    }
    body.append(bytes);
    return true;
  };
  VELMORA_LOG_DEBUG(log_target, "model list requested", {{"url", shown_url}});
  auto result = client.perform(request, nullptr, sink);
  if (!result) {
    if (too_large) return std::unexpected(ProviderError::bad_response("the model list is larger than 8 MiB"));
    return std::unexpected(
        ProviderError::unreachable(clean_text(shown_url + ": " + result.error().description, url, api_key)));
  }
  if (result->status < 200 || result->status >= 300) {
    return std::unexpected(ProviderError::http(static_cast<std::uint16_t>(result->status),
                                               clean_text(error_body_excerpt(result->error_body, 200), url, api_key)));
  }
  if (!core::json::is_valid_utf8(body)) {
    return std::unexpected(ProviderError::unreachable("reading /models: the answer is not valid UTF-8"));
  }
  return body;
}

void warn_plain_http(std::atomic<bool>& warned, const char* target, const std::string& url,
                     const std::optional<std::string>& api_key) {
  if (!api_key || !http::is_plain_http(url) || http::is_loopback_url(url)) return;
  if (warned.exchange(true)) return;
  log::warn(target, "API key is sent over plain http to a remote host", {{"url", http::redact_url(url)}});
}

}  // namespace velmora::ai::wire
