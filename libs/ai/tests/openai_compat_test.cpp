#include "velmora/ai/openai_compat.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "loopback_server.hpp"
#include "velmora/core/json_parse.hpp"
#include "velmora/core/json_write.hpp"
#include "velmora/core/log.hpp"
#include "wire.hpp"

namespace velmora::ai {
namespace {

namespace json = core::json;
using testing::LoopbackServer;
using testing::stream_pieces;
using namespace std::chrono_literals;

struct Collected {
  std::vector<std::string> text_events;
  std::expected<ChatTurn, ProviderError> result = std::unexpected(ProviderError::cancelled());
};

Collected run_chat(const OpenAiCompatProvider& provider, const CancelFlag& cancel,
                   std::span<const Message> messages = {}) {
  Collected c;
  c.result = provider.chat(ChatRequest{messages, {}}, cancel, [&](const ProviderStreamEvent& e) {
    EXPECT_FALSE(e.text.empty());
    if (e.kind == ProviderStreamEvent::Kind::TextDelta) c.text_events.emplace_back(e.text);
  });
  if (c.result) {
    std::string joined;
    for (const auto& t : c.text_events) joined += t;
    EXPECT_EQ(joined, c.result->text);
  }
  return c;
}

OpenAiCompatProvider client_for(const LoopbackServer& server, std::optional<std::string> key = std::nullopt) {
  return OpenAiCompatProvider::with_extras(server.base() + "/v1/", "m", std::move(key), {});
}

std::string sse_data(std::string_view json_text) { return "data: " + std::string(json_text) + "\n\n"; }
std::string delta(std::string_view content) {
  return sse_data(R"({"choices":[{"delta":{"content":")" + std::string(content) + R"("}}]})");
}

struct StreamCase {
  const char* name;
  std::vector<std::string> pieces;
  std::string text;
  FinishReason finish;
  std::size_t calls;
  std::string error;  // substring of the error message; empty for success
};

class CompatStreamTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(CompatStreamTest, ReadsTheStreamOverLoopback) {
  const StreamCase& c = GetParam();
  LoopbackServer server;
  server.routes().Post("/v1/chat/completions",
                       [&](const httplib::Request&, httplib::Response& res) { stream_pieces(res, c.pieces, 2ms); });
  server.start();
  CancelFlag cancel{false};
  const auto got = run_chat(client_for(server), cancel);
  if (c.error.empty()) {
    ASSERT_TRUE(got.result) << got.result.error().message();
    EXPECT_EQ(got.result->text, c.text);
    EXPECT_EQ(got.result->finish, c.finish);
    EXPECT_EQ(got.result->tool_calls.size(), c.calls);
  } else {
    ASSERT_FALSE(got.result);
    EXPECT_NE(got.result.error().message().find(c.error), std::string::npos) << got.result.error().message();
  }
  EXPECT_EQ(server.requests().size(), 1U);
}

const std::string kHelStop = sse_data(R"({"choices":[{"delta":{"content":"lo"},"finish_reason":"stop"}]})");

INSTANTIATE_TEST_SUITE_P(
    Streams, CompatStreamTest,
    ::testing::Values(
        StreamCase{"deltas_and_done", {delta("Hel"), kHelStop, "data: [DONE]\n\n"}, "Hello", FinishReason::Stop, 0, ""},
        StreamCase{"crlf_and_keepalive",
                   {": keep-alive\r\n\r\n", "data: {\"choices\":[{\"delta\":{\"content\":\"Hel\"}}]}\r\n\r\n",
                    ": ping\r\n", "event: x\r\nid: 3\r\n",
                    "data: {\"choices\":[{\"delta\":{\"content\":\"lo\"},\"finish_reason\":\"stop\"}]}\r\n",
                    "data: [DONE]\r\n"},
                   "Hello",
                   FinishReason::Stop,
                   0,
                   ""},
        StreamCase{"no_done_marker", {delta("Hel"), kHelStop}, "Hello", FinishReason::Stop, 0, ""},
        StreamCase{"utf8_split_across_writes",
                   {"data: {\"choices\":[{\"delta\":{\"content\":\"\xC3", "\xA9t\xC3\xA9\"}}]}\n\n", "data: [DONE]\n"},
                   "\xC3\xA9t\xC3\xA9",
                   FinishReason::Other,
                   0,
                   ""},
        StreamCase{"json_split_at_every_brace",
                   {"data: {\"choices\":[{", "\"delta\":{\"content\":\"a\"}", "}]}\n", "\n"},
                   "a",
                   FinishReason::Other,
                   0,
                   ""},
        StreamCase{
            "tool_calls_at_0_and_2",
            {sse_data(
                 R"({"choices":[{"delta":{"tool_calls":[{"index":0,"id":"c1","function":{"name":"split","arguments":"{\"a\""}}]}}]})"),
             sse_data(R"({"choices":[{"delta":{"tool_calls":[{"index":0,"function":{"arguments":":1}"}}]}}]})"),
             sse_data(R"({"choices":[{"delta":{"tool_calls":[{"index":2,"id":"c3","function":{"name":"seek"}}]}}]})")},
            "",
            FinishReason::ToolCalls,
            3,
            ""},
        StreamCase{"unlisted_finish_reason",
                   {sse_data(R"({"choices":[{"delta":{"content":"x"},"finish_reason":"content_filter"}]})")},
                   "x",
                   FinishReason::Other,
                   0,
                   ""},
        StreamCase{"usage_only_chunks_ignored",
                   {sse_data(R"({"usage":{"total":3}})"), sse_data(R"({"choices":[]})"), delta("y")},
                   "y",
                   FinishReason::Other,
                   0,
                   ""},
        StreamCase{"bad_line", {delta("a"), "data: {nope\n\n"}, "", FinishReason::Other, 0, "bad SSE chunk: "},
        StreamCase{"empty_data_line", {"data:\n\n"}, "", FinishReason::Other, 0, "bad SSE chunk: "},
        StreamCase{"cut_without_last_line_end",
                   {delta("a"), "data: {\"choices\":[{\"delta\":{\"cont"},
                   "",
                   FinishReason::Other,
                   0,
                   "bad SSE chunk: "},
        StreamCase{"html_page",
                   {"<html><body>Welcome</body></html>\n"},
                   "",
                   FinishReason::Other,
                   0,
                   "the answer carried no stream data: <html><body>Welcome</body></html>"},
        StreamCase{"huge_tool_index",
                   {sse_data(R"({"choices":[{"delta":{"tool_calls":[{"index":4000000000,"id":"x"}]}}]})")},
                   "",
                   FinishReason::Other,
                   0,
                   "tool call index 4000000000 is out of range"},
        StreamCase{
            "unparseable_arguments",
            {sse_data(
                R"({"choices":[{"delta":{"tool_calls":[{"index":0,"id":"c","function":{"name":"split","arguments":"{\"a\":"}}]}}]})")},
            "",
            FinishReason::Other,
            0,
            "tool call 'split' has unparseable arguments: "},
        StreamCase{"invalid_utf8_line", {"data: \xFF\xFE\n"}, "", FinishReason::Other, 0, "stream read failed: "}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(CompatStream, ToolCallsKeepSlotOrderAndFillGaps) {
  const std::string body =
      sse_data(
          R"({"choices":[{"delta":{"tool_calls":[{"index":0,"id":"c1","function":{"name":"split","arguments":"{\"at\":"}}]}}]})") +
      sse_data(R"({"choices":[{"delta":{"tool_calls":[{"index":0,"function":{"arguments":" 2"}}]}}]})") +
      sse_data(R"({"choices":[{"delta":{"tool_calls":[{"index":0,"function":{"arguments":"}"}}]}}]})") +
      sse_data(
          R"({"choices":[{"delta":{"tool_calls":[{"index":2,"id":"c3","function":{"name":"seek","arguments":"[1]"}}]}}]})");
  CancelFlag cancel{false};
  auto turn = consume_sse(body, cancel, [](const ProviderStreamEvent&) {});
  ASSERT_TRUE(turn) << turn.error().message();
  ASSERT_EQ(turn->tool_calls.size(), 3U);
  EXPECT_EQ(turn->tool_calls[0].id, "c1");
  EXPECT_EQ(turn->tool_calls[0].arguments, json::parse(R"({"at":2})").value());
  EXPECT_EQ(turn->tool_calls[1].id, "");
  EXPECT_EQ(turn->tool_calls[1].name, "");
  EXPECT_EQ(turn->tool_calls[1].arguments, json::Value(json::Object{}));
  EXPECT_EQ(turn->tool_calls[2].arguments, json::parse("[1]").value());
  EXPECT_EQ(turn->finish, FinishReason::ToolCalls);
}

TEST(CompatStream, OversizeLineFails) {
  std::string body = "data: \"" + std::string(wire::kMaxLine, 'a') + "\"\n";
  CancelFlag cancel{false};
  auto turn = consume_sse(body, cancel, [](const ProviderStreamEvent&) {});
  ASSERT_FALSE(turn);
  EXPECT_EQ(turn.error().message(),
            "could not reach the AI provider: stream read failed: a stream line is longer than 16 MiB");
}

TEST(CompatStream, FuzzedStreamsNeverBreakTheContract) {
  const std::string seed =
      delta("Hel") +
      sse_data(
          R"({"choices":[{"delta":{"tool_calls":[{"index":1,"id":"c","function":{"name":"n","arguments":"{}"}}]},"finish_reason":"stop"}]})") +
      ": ka\r\n" + "data: [DONE]\n";
  std::mt19937 rng(1234);
  CancelFlag cancel{false};
  for (int round = 0; round < 3000; ++round) {
    std::string body = seed;
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < edits; ++k) {
      const std::size_t at = rng() % body.size();
      switch (rng() % 3) {
        case 0: body[at] = static_cast<char>(rng() % 256); break;
        case 1: body.erase(at, 1 + rng() % 8); break;
        default: body.insert(at, std::string(1 + rng() % 3, "{}[]\":,\n9"[rng() % 9])); break;
      }
      if (body.empty()) body = "x";
    }
    std::string joined;
    auto turn = consume_sse(body, cancel, [&](const ProviderStreamEvent& e) {
      ASSERT_FALSE(e.text.empty());
      joined += e.text;
    });
    if (turn) {
      EXPECT_EQ(turn->text, joined);
      EXPECT_LE(turn->tool_calls.size(), wire::kMaxToolIndex + 1);
    }
  }
}

TEST(CompatStatus, FinalStatusesOutsideSuccessAreErrors) {
  LoopbackServer server;
  server.routes().Post("/a/chat/completions", [](const httplib::Request&, httplib::Response& res) {
    res.status = 302;  // a redirect without a place to go
    res.set_content("moved", "text/plain");
  });
  server.routes().Post("/b/chat/completions",
                       [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
  server.routes().Post("/c/chat/completions", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("no such model", "text/plain");
  });
  server.routes().Post("/d/chat/completions", [](const httplib::Request&, httplib::Response& res) {
    res.status = 400;
    res.set_content("Unsupported parameter: REASONING_EFFORT with tools", "text/plain");
  });
  server.routes().Post("/e/chat/completions", [](const httplib::Request&, httplib::Response& res) {
    res.status = 400;
    res.set_content("bad reasoning effort value", "text/plain");
  });
  server.start();
  CancelFlag cancel{false};
  const auto err = [&](std::string path) {
    auto p = OpenAiCompatProvider::with_extras(server.base() + path, "m", std::nullopt, {});
    auto got = run_chat(p, cancel);
    EXPECT_FALSE(got.result);
    return got.result ? ProviderError::cancelled() : got.result.error();
  };
  EXPECT_EQ(err("/a"), ProviderError::http(302, "moved"));
  EXPECT_EQ(err("/b"), ProviderError::bad_response("the answer carried no stream data: "));
  EXPECT_EQ(err("/c"), ProviderError::http(404, "no such model"));
  EXPECT_EQ(err("/d").text(),
            "Unsupported parameter: REASONING_EFFORT with tools\nThis reasoning model cannot call tools through Chat "
            "Completions. In Settings \u2192 AI provider, choose the Responses API protocol.");
  EXPECT_EQ(err("/e"), ProviderError::http(400, "bad reasoning effort value"));
  // None of them is retried.
  EXPECT_EQ(server.requests().size(), 5U);
}

TEST(CompatRetry, TwoBusyAnswersThenSuccessWaitsThreeHundredAndNineHundredMs) {
  LoopbackServer server;
  std::atomic<int> calls{0};
  std::vector<std::chrono::steady_clock::time_point> times;
  std::mutex m;
  server.routes().Post("/v1/chat/completions", [&](const httplib::Request&, httplib::Response& res) {
    {
      std::lock_guard lock(m);
      times.push_back(std::chrono::steady_clock::now());
    }
    if (calls++ < 2) {
      res.status = 503;
      res.set_content("busy", "text/plain");
      return;
    }
    stream_pieces(res, {delta("ok")});
  });
  server.start();
  CancelFlag cancel{false};
  auto got = run_chat(client_for(server), cancel);
  ASSERT_TRUE(got.result) << got.result.error().message();
  EXPECT_EQ(got.result->text, "ok");
  ASSERT_EQ(times.size(), 3U);
  EXPECT_GE(times[1] - times[0], 300ms);
  EXPECT_GE(times[2] - times[1], 900ms);
}

TEST(CompatRetry, InjectedSleeperSeesTheScheduleAndFinalErrors) {
  LoopbackServer server;
  server.routes().Post("/v1/chat/completions", [&](const httplib::Request&, httplib::Response& res) {
    res.status = 503;
    res.set_content(std::string(600, 'x'), "text/plain");
  });
  server.start();
  std::chrono::milliseconds slept{0};
  TransportOptions transport;
  transport.retry_sleep = [&](std::chrono::milliseconds slice) {
    EXPECT_LE(slice, 50ms);
    slept += slice;
  };
  auto p = OpenAiCompatProvider::with_extras(server.base() + "/v1", "m", std::nullopt, {}, std::move(transport));
  CancelFlag cancel{false};
  auto got = run_chat(p, cancel);
  ASSERT_FALSE(got.result);
  EXPECT_EQ(got.result.error(), ProviderError::http(503, std::string(500, 'x') + "\u2026"));
  EXPECT_EQ(slept, 1200ms);
  EXPECT_EQ(server.requests().size(), 3U);

  // A refused connection is retried the same way, then named with its address.
  slept = 0ms;
  TransportOptions again;
  again.retry_sleep = [&](std::chrono::milliseconds slice) { slept += slice; };
  auto refused = OpenAiCompatProvider::with_extras("http://127.0.0.1:1/v1", "m", std::nullopt, {}, std::move(again));
  auto down = run_chat(refused, cancel);
  ASSERT_FALSE(down.result);
  EXPECT_EQ(down.result.error().kind(), ProviderError::Kind::Unreachable);
  EXPECT_TRUE(down.result.error().text().starts_with("http://127.0.0.1:1/v1/chat/completions: "))
      << down.result.error().text();
  EXPECT_EQ(slept, 1200ms);
}

TEST(CompatCancel, SeenDuringARetryWaitAndDuringAStalledStream) {
  LoopbackServer server;
  server.routes().Post("/busy/chat/completions",
                       [&](const httplib::Request&, httplib::Response& res) { res.status = 503; });
  server.routes().Post("/stall/chat/completions", [&](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/event-stream", [&](std::size_t, httplib::DataSink& sink) {
      const std::string first = delta("a");
      sink.write(first.data(), first.size());
      // Stalls until the test ends, at most five seconds.
      for (int i = 0; i < 500 && !server.stopping(); ++i) std::this_thread::sleep_for(10ms);
      return false;
    });
  });
  server.start();
  for (const char* path : {"/busy", "/stall"}) {
    SCOPED_TRACE(path);
    CancelFlag cancel{false};
    auto p = OpenAiCompatProvider::with_extras(server.base() + path, "m", std::nullopt, {});
    std::thread stopper([&] {
      std::this_thread::sleep_for(500ms);
      cancel = true;
    });
    const auto start = std::chrono::steady_clock::now();
    auto got = run_chat(p, cancel);
    const auto took = std::chrono::steady_clock::now() - start;
    stopper.join();
    ASSERT_FALSE(got.result);
    EXPECT_EQ(got.result.error(), ProviderError::cancelled());
    // Well before the next retry (at 1.2 s) or the stall's end (5 s).
    EXPECT_LT(took, 1100ms);
  }
  EXPECT_EQ(server.requests().size(), 3U);  // two busy attempts, one stalled stream
}

TEST(CompatCancel, SeenWhileTheTlsHandshakeHangs) {
  // A socket that listens but never answers: TCP connects through the
  // backlog, the TLS handshake then waits for ever.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(fd, 4), 0);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const std::string base = "https://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/v1";

  CancelFlag cancel{false};
  auto p = OpenAiCompatProvider::with_extras(base, "m", std::nullopt, {});
  std::thread stopper([&] {
    std::this_thread::sleep_for(300ms);
    cancel = true;
  });
  const auto start = std::chrono::steady_clock::now();
  auto got = run_chat(p, cancel);
  const auto took = std::chrono::steady_clock::now() - start;
  stopper.join();
  ::close(fd);
  ASSERT_FALSE(got.result);
  EXPECT_EQ(got.result.error(), ProviderError::cancelled());
  EXPECT_LT(took, 2s);  // the connect limit is 10 s
}

TEST(CompatTransport, AStreamCutOffIsAnErrorUnlikeACleanEnd) {
  LoopbackServer server;
  server.routes().Post("/v1/chat/completions", [&](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/event-stream", [](std::size_t, httplib::DataSink& sink) {
      const std::string first = delta("a");
      sink.write(first.data(), first.size());
      return false;  // closes without the last chunk
    });
  });
  server.start();
  CancelFlag cancel{false};
  auto got = run_chat(client_for(server), cancel);
  ASSERT_FALSE(got.result);
  EXPECT_EQ(got.result.error().kind(), ProviderError::Kind::Unreachable);
  EXPECT_TRUE(got.result.error().text().starts_with("stream read failed: ")) << got.result.error().text();
  EXPECT_EQ(got.text_events, std::vector<std::string>{"a"});
}

TEST(CompatTransport, OneClientReusesItsConnection) {
  LoopbackServer server;
  server.routes().Post("/v1/chat/completions",
                       [&](const httplib::Request&, httplib::Response& res) { stream_pieces(res, {delta("a")}); });
  server.routes().Get(
      "/v1/models", [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); });
  server.start();
  auto p = client_for(server);
  CancelFlag cancel{false};
  ASSERT_TRUE(run_chat(p, cancel).result);
  ASSERT_TRUE(p.list_models());
  ASSERT_TRUE(run_chat(p, cancel).result);
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 3U);
  EXPECT_EQ(seen[0].remote_port, seen[1].remote_port);
  EXPECT_EQ(seen[1].remote_port, seen[2].remote_port);
}

TEST(CompatTransport, RedirectsKeepPostButNeverLeaveHttpOrCarryTheKeyElsewhere) {
  LoopbackServer other;
  other.routes().Post("/v1/chat/completions",
                      [&](const httplib::Request&, httplib::Response& res) { stream_pieces(res, {delta("there")}); });
  other.start();
  LoopbackServer server;
  server.routes().Post("/old/chat/completions", [&](const httplib::Request&, httplib::Response& res) {
    res.status = 308;
    res.set_header("Location", "/v1/chat/completions");
  });
  server.routes().Post("/v1/chat/completions",
                       [&](const httplib::Request&, httplib::Response& res) { stream_pieces(res, {delta("here")}); });
  server.routes().Post("/away/chat/completions", [&](const httplib::Request&, httplib::Response& res) {
    res.status = 307;
    res.set_header("Location", other.base() + "/v1/chat/completions");
  });
  server.routes().Post("/file/chat/completions", [&](const httplib::Request&, httplib::Response& res) {
    res.status = 302;
    res.set_header("Location", "file:///etc/passwd");
  });
  server.routes().Post("/loop/chat/completions", [&](const httplib::Request&, httplib::Response& res) {
    res.status = 302;
    res.set_header("Location", "/loop/chat/completions");
  });
  server.start();
  TransportOptions quick;
  quick.retry_sleep = [](std::chrono::milliseconds) {};
  const auto chat_at = [&](std::string path) {
    CancelFlag cancel{false};
    auto p = OpenAiCompatProvider::with_extras(server.base() + path, "m", "sk-k", {}, quick);
    return run_chat(p, cancel).result;
  };

  auto same = chat_at("/old");
  ASSERT_TRUE(same) << same.error().message();
  EXPECT_EQ(same->text, "here");
  auto moved = server.requests();
  ASSERT_EQ(moved.size(), 2U);
  EXPECT_EQ(moved[1].method, "POST");
  EXPECT_EQ(moved[1].body, moved[0].body);
  EXPECT_EQ(moved[1].authorization, "Bearer sk-k");

  auto away = chat_at("/away");
  ASSERT_TRUE(away) << away.error().message();
  EXPECT_EQ(away->text, "there");
  ASSERT_EQ(other.requests().size(), 1U);
  EXPECT_EQ(other.requests()[0].method, "POST");
  EXPECT_FALSE(other.requests()[0].has_authorization);
  EXPECT_FALSE(other.requests()[0].body.empty());

  auto file = chat_at("/file");
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().kind(), ProviderError::Kind::Unreachable);

  auto loop = chat_at("/loop");
  ASSERT_FALSE(loop);
  EXPECT_EQ(loop.error().kind(), ProviderError::Kind::Unreachable);

  auto file_base = OpenAiCompatProvider::with_extras("file:///etc", "m", std::nullopt, {}, quick);
  CancelFlag cancel{false};
  auto local = run_chat(file_base, cancel).result;
  ASSERT_FALSE(local);
  EXPECT_EQ(local.error().kind(), ProviderError::Kind::Unreachable);
}

TEST(CompatTransport, TlsVerifiesAgainstTheGivenAuthorityAndRefusesDowngrades) {
  testing::TestCertificate cert;
  LoopbackServer plain;
  plain.routes().Post("/v1/chat/completions",
                      [&](const httplib::Request&, httplib::Response& res) { stream_pieces(res, {delta("plain")}); });
  plain.start();
  LoopbackServer tls(&cert);
  tls.routes().Post("/v1/chat/completions",
                    [&](const httplib::Request&, httplib::Response& res) { stream_pieces(res, {delta("secure")}); });
  tls.routes().Post("/down/chat/completions", [&](const httplib::Request&, httplib::Response& res) {
    res.status = 307;
    res.set_header("Location", plain.base() + "/v1/chat/completions");
  });
  tls.start();
  TransportOptions trusted;
  trusted.ca_pem = cert.pem;
  trusted.retry_sleep = [](std::chrono::milliseconds) {};
  CancelFlag cancel{false};

  auto ok = run_chat(OpenAiCompatProvider::with_extras(tls.base("https") + "/v1", "m", "k", {}, trusted), cancel);
  ASSERT_TRUE(ok.result) << ok.result.error().message();
  EXPECT_EQ(ok.result->text, "secure");

  TransportOptions system_store;
  system_store.retry_sleep = [](std::chrono::milliseconds) {};
  auto untrusted =
      run_chat(OpenAiCompatProvider::with_extras(tls.base("https") + "/v1", "m", "k", {}, system_store), cancel);
  ASSERT_FALSE(untrusted.result);
  EXPECT_EQ(untrusted.result.error().kind(), ProviderError::Kind::Unreachable);

  auto down = run_chat(OpenAiCompatProvider::with_extras(tls.base("https") + "/down", "m", "k", {}, trusted), cancel);
  ASSERT_FALSE(down.result);
  EXPECT_EQ(down.result.error().kind(), ProviderError::Kind::Unreachable);
  EXPECT_TRUE(plain.requests().empty());
}

TEST(CompatSecrets, NoKeyOrUserInfoInErrorsOrLogs) {
  core::log::set_filter("trace");
  core::log::Capture capture;
  const std::string key = "sk-SECRET-123";
  TransportOptions quick;
  quick.retry_sleep = [](std::chrono::milliseconds) {};
  CancelFlag cancel{false};
  std::vector<std::string> texts;

  auto down = OpenAiCompatProvider::with_extras("http://user:pw@127.0.0.1:1/v1?token=abc", "m", key, {}, quick);
  auto refused = run_chat(down, cancel);
  ASSERT_FALSE(refused.result);
  texts.push_back(refused.result.error().message());
  EXPECT_TRUE(refused.result.error().text().starts_with("http://127.0.0.1:1/v1: ")) << refused.result.error().text();
  auto listed = down.list_models();
  ASSERT_FALSE(listed);
  texts.push_back(listed.error().message());

  LoopbackServer server;
  server.routes().Post("/v1/chat/completions", [](const httplib::Request& req, httplib::Response& res) {
    res.status = 401;
    res.set_content("bad credentials: " + req.get_header_value("Authorization"), "text/plain");
  });
  server.start();
  auto echoed = run_chat(OpenAiCompatProvider::with_extras(server.base() + "/v1", "m", key, {}, quick), cancel);
  ASSERT_FALSE(echoed.result);
  EXPECT_EQ(echoed.result.error(), ProviderError::http(401, "bad credentials: Bearer [redacted]"));
  texts.push_back(echoed.result.error().message());

  server.routes().Post("/stream/chat/completions", [](const httplib::Request& req, httplib::Response& res) {
    stream_pieces(res, {"data: {" + req.get_header_value("Authorization") + "\n"});
  });
  auto in_stream = run_chat(OpenAiCompatProvider::with_extras(server.base() + "/stream", "m", key, {}, quick), cancel);
  ASSERT_FALSE(in_stream.result);
  EXPECT_TRUE(in_stream.result.error().text().ends_with(": {Bearer [redacted]")) << in_stream.result.error().text();
  texts.push_back(in_stream.result.error().message());

  for (const auto& event : capture.events()) texts.push_back(core::log::format_line(event));
  EXPECT_FALSE(capture.events().empty());
  for (const std::string& text : texts) {
    EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
    EXPECT_EQ(text.find("pw@"), std::string::npos) << text;
    EXPECT_EQ(text.find("user:"), std::string::npos) << text;
    EXPECT_EQ(text.find("token=abc"), std::string::npos) << text;
  }
  core::log::set_filter("info");
}

TEST(CompatSecrets, KeyWithControlCharactersIsRefusedBeforeSending) {
  LoopbackServer server;
  server.routes().Post("/v1/chat/completions",
                       [](const httplib::Request&, httplib::Response& res) { stream_pieces(res, {delta("x")}); });
  server.start();
  CancelFlag cancel{false};
  for (const std::string& key : std::vector<std::string>{"sk\r\nX-Injected: 1", std::string("sk\x01", 3), "sk\tk"}) {
    auto p = OpenAiCompatProvider::with_extras(server.base() + "/v1", "m", key, {});
    auto got = run_chat(p, cancel);
    ASSERT_FALSE(got.result);
    EXPECT_EQ(got.result.error(),
              ProviderError::not_configured("the API key contains a line break or another control character"));
    EXPECT_FALSE(p.list_models());
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST(CompatSecrets, PlainHttpKeyToARemoteHostWarnsOnceWithoutTheKey) {
  core::log::Capture capture;
  TransportOptions quick;
  quick.retry_sleep = [](std::chrono::milliseconds) {};
  CancelFlag cancel{true};  // nothing is sent
  auto remote = OpenAiCompatProvider::with_extras("http://models.invalid/v1", "m", "sk-SECRET-123", {}, quick);
  (void)run_chat(remote, cancel);
  (void)run_chat(remote, cancel);
  auto warnings = capture.find([](const core::log::Event& e) { return e.level == core::log::Level::Warn; });
  ASSERT_EQ(warnings.size(), 1U);
  EXPECT_EQ(core::log::format_line(warnings[0]).find("SECRET"), std::string::npos);
  auto local = OpenAiCompatProvider::with_extras("http://localhost:9/v1", "m", "sk-SECRET-123", {}, quick);
  (void)run_chat(local, cancel);
  EXPECT_EQ(capture.count(core::log::Level::Warn), 1U);
}

TEST(CompatModels, ListsIdsAndDescribesTheConnection) {
  LoopbackServer server;
  const std::map<std::string, std::pair<int, std::string>> answers = {
      {"/three", {200, R"({"data":[{"id":"a"},{"name":"b"},{"id":"c"}]})"}},
      {"/empty", {200, "{}"}},
      {"/one", {200, R"({"data":[{"id":"a"}]})"}},
      {"/html", {200, "<html>"}},
      {"/denied", {401, std::string(300, 'd')}},
      {"/huge", {200, R"({"data":[{"id":")" + std::string(9 * 1024 * 1024, 'x') + R"("}]})"}},
  };
  for (const auto& [path, answer] : answers) {
    server.routes().Get(path + "/models", [answer](const httplib::Request&, httplib::Response& res) {
      res.status = answer.first;
      res.set_content(answer.second, "application/json");
    });
  }
  server.start();
  const auto at = [&](const std::string& path) {
    return OpenAiCompatProvider::with_extras(server.base() + path, "m", "k", {});
  };
  EXPECT_EQ(at("/three").list_models().value(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(at("/three").test_connection().value(), "Connected \u00b7 2 models available.");
  EXPECT_EQ(at("/empty").test_connection().value(), "Connected.");
  EXPECT_EQ(at("/one").test_connection().value(), "Connected \u00b7 1 model available.");
  auto html = at("/html").list_models();
  ASSERT_FALSE(html);
  EXPECT_TRUE(html.error().text().starts_with("bad /models response: ")) << html.error().text();
  EXPECT_EQ(at("/denied").test_connection().error(), ProviderError::http(401, std::string(200, 'd') + "\u2026"));
  EXPECT_EQ(at("/huge").list_models().error(), ProviderError::bad_response("the model list is larger than 8 MiB"));
  for (const auto& r : server.requests()) EXPECT_EQ(r.authorization, "Bearer k");
}

TEST(CompatModels, ListingGivesUpAtItsOverallLimit) {
  LoopbackServer server;
  // Headers come at once, the body never finishes within the limit.
  server.routes().Get("/slow/models", [](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/json", [](std::size_t, httplib::DataSink& sink) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      return sink.write("{", 1);
    });
  });
  server.start();
  TransportOptions transport;
  transport.list_limit = std::chrono::milliseconds(300);
  auto p = OpenAiCompatProvider::with_extras(server.base() + "/slow", "m", "k", {}, transport);
  auto listed = p.list_models();
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().kind(), ProviderError::unreachable("").kind()) << listed.error().text();
}

}  // namespace
}  // namespace velmora::ai
