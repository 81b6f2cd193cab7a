#pragma once
// The model clients' HTTP transport: libcurl's multi interface polled in short
// slices so that a cancel flag is seen within one slice, in connect, in a
// stalled read and everywhere else.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::ai::http {

struct Header {
  std::string name;
  std::string value;
};

struct Request {
  bool post = false;
  std::string url;
  std::vector<Header> headers;
  // Sent as is for POST; must outlive the call.
  std::string_view body;
  // Whole-transfer limit; zero means none (streams rely on cancel).
  std::chrono::milliseconds overall_limit{0};
};

struct Failure {
  enum class Kind : std::uint8_t { Transport, Cancelled, Aborted };
  Kind kind = Kind::Transport;
  // libcurl's description for Transport; empty otherwise.
  std::string description;
  // Whether the answer's head had arrived before the failure.
  bool after_head = false;
};

struct Answer {
  long status = 0;
  // The body of an answer outside 2xx, at most kErrorBodyLimit bytes.
  std::string error_body;
};

inline constexpr std::size_t kErrorBodyLimit = 64 * 1024;
inline constexpr std::chrono::milliseconds kPollSlice{50};
inline constexpr std::chrono::seconds kConnectTimeout{10};

// Receives the body of a 2xx answer piece by piece; false stops the transfer
// (the call then fails with Kind::Aborted).
using BodySink = std::function<bool(std::string_view)>;

struct ClientOptions {
  // PEM text of an extra trust anchor used instead of the system store; only
  // tests pass one.
  std::optional<std::string> ca_pem;
};

// One connection cache per client, safe to use from several threads at once.
class Client {
 public:
  explicit Client(ClientOptions options = {});
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  [[nodiscard]] std::expected<Answer, Failure> perform(const Request& request, const std::atomic<bool>* cancel,
                                                       const BodySink& sink) const;

 private:
  struct Shared;
  std::unique_ptr<Shared> shared_;
  ClientOptions options_;
};

// The address without user-info and query (and fragment), for errors and logs.
[[nodiscard]] std::string redact_url(std::string_view url);
// Whether the address's host is a loopback name or address.
[[nodiscard]] bool is_loopback_url(std::string_view url);
// Whether the address uses plain http.
[[nodiscard]] bool is_plain_http(std::string_view url);
// Replaces every occurrence of `secret` (when not empty) with "[redacted]".
void redact_secret(std::string& text, std::string_view secret);
// Whether any byte is a C0 control character or DEL.
[[nodiscard]] bool has_control_character(std::string_view text);

}  // namespace velmora::ai::http
