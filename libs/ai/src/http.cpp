#include "http.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

namespace velmora::ai::http {

namespace {

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// Transfer state seen by the callbacks, all on the calling thread.
struct Transfer {
  const BodySink* sink = nullptr;
  long status = 0;
  bool head_done = false;
  bool aborted = false;
  std::string error_body;
};

bool is_success(long status) { return status >= 200 && status < 300; }

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // A new answer (a redirect's, an interim one or the final one) begins.
    const auto space = line.find(' ');
    long status = 0;
    if (space != std::string_view::npos) {
      for (std::size_t i = space + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        status = status * 10 + (line[i] - '0');
      }
    }
    t->status = status;
    t->head_done = false;
    t->error_body.clear();
  } else if (line == "\r\n" || line == "\n") {
    t->head_done = t->status >= 200;
  }
  return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (is_success(t->status)) {
    if (!(*t->sink)(std::string_view(data, n))) {
      t->aborted = true;
      return CURL_WRITEFUNC_ERROR;
    }
  } else if (t->error_body.size() < kErrorBodyLimit) {
    t->error_body.append(data, std::min(n, kErrorBodyLimit - t->error_body.size()));
  }
  return n;
}

// The host part of an address, without brackets, user-info or port.
std::string_view url_host(std::string_view url) {
  auto scheme = url.find("://");
  std::string_view rest = scheme == std::string_view::npos ? url : url.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  if (rest.starts_with('[')) {
    auto close = rest.find(']');
    return rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
  }
  return rest.substr(0, rest.find(':'));
}

bool iequals_prefix(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

// Each multi handle keeps its own connection cache. libcurl cannot share one
// cache between threads safely, so a call borrows an idle multi handle (and
// its open connections) and gives it back; concurrent calls get their own.
struct Client::Shared {
  std::mutex mutex;
  std::vector<std::unique_ptr<CURLM, MultiDeleter>> idle;

  std::unique_ptr<CURLM, MultiDeleter> take() {
    {
      std::lock_guard lock(mutex);
      if (!idle.empty()) {
        auto multi = std::move(idle.back());
        idle.pop_back();
        return multi;
      }
    }
    return std::unique_ptr<CURLM, MultiDeleter>(curl_multi_init());
  }
  void give_back(std::unique_ptr<CURLM, MultiDeleter> multi) {
    std::lock_guard lock(mutex);
    if (idle.size() < 4) idle.push_back(std::move(multi));
  }
};

Client::Client(ClientOptions options) : shared_(std::make_unique<Shared>()), options_(std::move(options)) {
  global_init();
}

Client::~Client() = default;

std::expected<Answer, Failure> Client::perform(const Request& request, const std::atomic<bool>* cancel,
                                               const BodySink& sink) const {
  const auto cancelled = [&] { return cancel != nullptr && cancel->load(std::memory_order_relaxed); };
  if (cancelled()) return std::unexpected(Failure{Failure::Kind::Cancelled, {}, false});

  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  std::unique_ptr<CURLM, MultiDeleter> multi = shared_->take();
  if (!easy || !multi) return std::unexpected(Failure{Failure::Kind::Transport, "could not start a transfer", false});
  CURL* e = easy.get();

  Transfer transfer;
  transfer.sink = &sink;
  std::array<char, CURL_ERROR_SIZE> error_text{};

  std::unique_ptr<curl_slist, SlistDeleter> headers;
  for (const Header& h : request.headers) {
    const std::string line = h.name + ": " + h.value;
    // An empty value needs curl's "Name;" form to be sent at all.
    const std::string wire = h.value.empty() ? h.name + ";" : line;
    curl_slist* next = curl_slist_append(headers.get(), wire.c_str());
    if (next == nullptr) return std::unexpected(Failure{Failure::Kind::Transport, "out of memory", false});
    (void)headers.release();
    headers.reset(next);
  }

  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error_text.data());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Never from https down to http.
  const bool secure = iequals_prefix(request.url, "https:");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(e, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_ALL));
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::chrono::milliseconds(kConnectTimeout).count()));
  if (request.overall_limit.count() > 0) {
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(request.overall_limit.count()));
  }
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_blob ca{};
  if (options_.ca_pem) {
    ca.data = const_cast<char*>(options_.ca_pem->data());
    ca.len = options_.ca_pem->size();
    ca.flags = CURL_BLOB_NOCOPY;
    curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &ca);
  }
  // Loopback goes direct whatever the environment's proxy says.
  if (is_loopback_url(request.url)) curl_easy_setopt(e, CURLOPT_PROXY, "");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
  if (request.post) {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  } else {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  }

  curl_multi_add_handle(multi.get(), e);
  CURLcode result = CURLE_OK;
  bool done = false;
  while (!done) {
    int running = 0;
    const CURLMcode mc = curl_multi_perform(multi.get(), &running);
    if (mc != CURLM_OK) {
      curl_multi_remove_handle(multi.get(), e);
      return std::unexpected(Failure{Failure::Kind::Transport, curl_multi_strerror(mc), transfer.head_done});
    }
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi.get(), &queued)) {
      if (msg->msg == CURLMSG_DONE) {
        result = msg->data.result;
        done = true;
      }
    }
    if (done) break;
    if (cancelled()) {
      curl_multi_remove_handle(multi.get(), e);
      return std::unexpected(Failure{Failure::Kind::Cancelled, {}, transfer.head_done});
    }
    curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(kPollSlice.count()), nullptr);
    if (cancelled()) {
      curl_multi_remove_handle(multi.get(), e);
      return std::unexpected(Failure{Failure::Kind::Cancelled, {}, transfer.head_done});
    }
  }
  curl_multi_remove_handle(multi.get(), e);
  shared_->give_back(std::move(multi));

  if (transfer.aborted) return std::unexpected(Failure{Failure::Kind::Aborted, {}, true});
  if (result != CURLE_OK) {
    std::string description = error_text[0] != '\0' ? std::string(error_text.data()) : curl_easy_strerror(result);
    while (!description.empty() && (description.back() == '\n' || description.back() == '\r')) description.pop_back();
    return std::unexpected(Failure{Failure::Kind::Transport, std::move(description), transfer.head_done});
  }
  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  Answer answer;
  answer.status = status;
  if (!is_success(status)) answer.error_body = std::move(transfer.error_body);
  return answer;
}

std::string redact_url(std::string_view url) {
  std::string_view cut = url.substr(0, url.find_first_of("?#"));
  const auto scheme = cut.find("://");
  const std::size_t authority = scheme == std::string_view::npos ? 0 : scheme + 3;
  const auto path = cut.find('/', authority);
  const auto at = cut.substr(0, path).rfind('@');
  if (at == std::string_view::npos || at < authority) return std::string(cut);
  return std::string(cut.substr(0, authority)) + std::string(cut.substr(at + 1));
}

bool is_loopback_url(std::string_view url) {
  std::string host(url_host(url));
  std::transform(host.begin(), host.end(), host.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  if (host.ends_with('.')) host.pop_back();
  return host == "localhost" || host.ends_with(".localhost") || host.starts_with("127.") || host == "::1";
}

bool is_plain_http(std::string_view url) { return iequals_prefix(url, "http:"); }

void redact_secret(std::string& text, std::string_view secret) {
  if (secret.empty()) return;
  for (auto pos = text.find(secret); pos != std::string::npos; pos = text.find(secret, pos + 10)) {
    text.replace(pos, secret.size(), "[redacted]");
  }
}

bool has_control_character(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
  });
}

}  // namespace velmora::ai::http
