#pragma once
// Pieces both model clients share: Base64, the error-body excerpt, stream
// line splitting and the retrying POST.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "http.hpp"
#include "velmora/ai/provider.hpp"

namespace velmora::ai::wire {

inline constexpr std::size_t kMaxLine = 16 * 1024 * 1024;
inline constexpr std::size_t kMaxTurnText = 64 * 1024 * 1024;
inline constexpr std::size_t kMaxModelList = 8 * 1024 * 1024;
inline constexpr std::size_t kMaxToolIndex = 1023;
inline constexpr std::size_t kNoDataExcerpt = 200;
inline constexpr std::chrono::seconds kListLimit{30};

// Standard Base64 with "=" padding and no line breaks, appended to `out`.
void append_base64(std::string& out, std::span<const std::uint8_t> bytes);
// "data:<type>;base64,<bytes>".
std::string data_url(const ImagePart& image);

// At most `limit` bytes cut at a character boundary plus "…";
// "<unreadable error body>" for text that is not UTF-8.
std::string error_body_excerpt(std::string_view body, std::size_t limit);
// The longest prefix of at most `limit` bytes ending at a character boundary.
std::string_view utf8_prefix(std::string_view text, std::size_t limit);

// Splits a byte stream into lines at line feeds, dropping a carriage return
// before them; the last line may come without a line feed. Lines are bounded
// and must be UTF-8.
class LineSplitter {
 public:
  // Returns false to stop; `error` is then set by the caller's handler or
  // by the splitter.
  using Handler = std::function<bool(std::string_view)>;
  explicit LineSplitter(Handler handler) : handler_(std::move(handler)) {}
  bool feed(std::string_view bytes);
  bool finish();
  // Why the splitter stopped by itself (oversize or bad UTF-8).
  [[nodiscard]] const std::optional<std::string>& fault() const { return fault_; }

 private:
  bool line(std::string_view text);
  Handler handler_;
  std::string pending_;
  std::optional<std::string> fault_;
};

// A streamed answer's consumer: `feed` gets body bytes, and a false return
// leaves the reason in `error`.
struct StreamSink {
  std::function<bool(std::string_view)> feed;
  std::optional<ProviderError> error;
};

// Points `sink` at `stream`, keeping the stream's error when it stops taking
// bytes. Both must outlive the request.
template <class Stream>
void feed_into(StreamSink& sink, Stream& stream) {
  sink.feed = [&sink, &stream](std::string_view bytes) {
    if (stream.feed(bytes)) return true;
    sink.error = std::move(stream.error());
    return false;
  };
}

// Logs once per client, on `target`, that the key goes over plain http to a
// remote host (the address without user-info or query, never the key).
void warn_plain_http(std::atomic<bool>& warned, const char* target, const std::string& url,
                     const std::optional<std::string>& api_key);

struct RetryPolicy {
  // Sleeps one slice; tests of the retry schedule pass their own.
  std::function<void(std::chrono::milliseconds)> sleep;
};

struct PostContext {
  const http::Client* client = nullptr;
  std::string url;
  std::vector<http::Header> headers;
  std::string_view body;
  // Secrets to strip from every error text.
  std::string_view api_key;
  // "stream read failed: " or the Responses client's own prefix.
  std::string_view read_failed_prefix;
  const char* log_target = "";
};

// POSTs with up to two retries (waits of 300 and 900 ms, in 50 ms slices
// that watch `cancel`); a 2xx body goes to `sink`.
std::expected<void, ProviderError> send_with_retry(const PostContext& post, const CancelFlag& cancel, StreamSink& sink,
                                                   const RetryPolicy& policy = {});

// GET of a small JSON document (the model list): one attempt, 30 s limit,
// body at most 8 MiB. `excerpt_limit` cuts error bodies.
std::expected<std::string, ProviderError> get_document(const http::Client& client, const std::string& url,
                                                       const std::vector<http::Header>& headers,
                                                       std::string_view api_key, const char* log_target,
                                                       std::chrono::milliseconds limit = kListLimit);

// Error text hygiene: the address without user-info or query, the key and the
// user-info replaced.
std::string clean_text(std::string text, std::string_view url, std::string_view api_key);

// The same hygiene for any error a client returns (a server may echo the key
// in a stream line that ends up in a BadResponse text).
ProviderError scrub(ProviderError error, std::string_view url, std::string_view api_key);

// The refusal for a key that would break the header it goes into.
std::optional<ProviderError> check_api_key(const std::optional<std::string>& api_key);

}  // namespace velmora::ai::wire
