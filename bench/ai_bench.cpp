// The model clients: stream parsing over loopback and in memory, how soon a
// delta reaches the callback, request bodies and image encoding.

#include <benchmark/benchmark.h>

#include <chrono>

#include "loopback_server.hpp"
#include "velmora/ai/openai_compat.hpp"
#include "velmora/core/json_parse.hpp"
#include "velmora/core/json_write.hpp"
#include "wire.hpp"

namespace {

using namespace velmora::ai;
namespace json = velmora::core::json;

// One Chat Completions chunk of about 230 bytes.
std::string chunk(int n) {
  std::string line =
      R"(data: {"id":"chatcmpl-0123456789","object":"chat.completion.chunk","created":1700000000,"model":"qwen3:14b","choices":[{"index":0,"delta":{"content":"token )" +
      std::to_string(n % 10) + R"( text "},"finish_reason":null}]})";
  line.resize(228, ' ');
  return line + "\n\n";
}

std::string stream_body(int chunks) {
  std::string body;
  for (int i = 0; i < chunks; ++i) body += chunk(i);
  body += "data: [DONE]\n\n";
  return body;
}

void BM_ConsumeSseInMemory(benchmark::State& state) {
  const std::string body = stream_body(static_cast<int>(state.range(0)));
  CancelFlag cancel{false};
  for (auto _ : state) {
    auto turn =
        consume_sse(body, cancel, [](const ProviderStreamEvent& e) { benchmark::DoNotOptimize(e.text.data()); });
    benchmark::DoNotOptimize(turn);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
  state.SetItemsProcessed(state.iterations() * state.range(0));  // items = chunks; CPU per chunk = 1/rate
}
BENCHMARK(BM_ConsumeSseInMemory)->Arg(4096);

void BM_StreamOverLoopback(benchmark::State& state) {
  const std::string body = stream_body(static_cast<int>(state.range(0)));
  testing::LoopbackServer server;
  server.routes().Post("/v1/chat/completions", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(body, "text/event-stream");
  });
  server.start();
  auto provider = OpenAiCompatProvider::with_extras(server.base() + "/v1", "m", std::nullopt, {});
  CancelFlag cancel{false};
  for (auto _ : state) {
    auto turn = provider.chat(ChatRequest{}, cancel, [](const ProviderStreamEvent&) {});
    if (!turn) state.SkipWithError(turn.error().message().c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StreamOverLoopback)->Arg(16384)->UseRealTime();

// Each line carries the server's clock when it was written; the counter is
// the mean time until the callback saw it.
void BM_DeltaLatency(benchmark::State& state) {
  constexpr int kLines = 50;
  testing::LoopbackServer server;
  server.routes().Post("/v1/chat/completions", [&](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/event-stream", [](std::size_t, httplib::DataSink& sink) {
      for (int i = 0; i < kLines; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        const std::string line =
            R"(data: {"choices":[{"delta":{"content":")" + std::to_string(now) + R"("}}]})" + "\n\n";
        if (!sink.write(line.data(), line.size())) return false;
      }
      sink.done();
      return true;
    });
  });
  server.start();
  auto provider = OpenAiCompatProvider::with_extras(server.base() + "/v1", "m", std::nullopt, {});
  CancelFlag cancel{false};
  double total_us = 0;
  double worst_us = 0;
  std::int64_t count = 0;
  for (auto _ : state) {
    auto turn = provider.chat(ChatRequest{}, cancel, [&](const ProviderStreamEvent& e) {
      const auto sent = std::stoll(std::string(e.text));
      const double us =
          static_cast<double>(std::chrono::steady_clock::now().time_since_epoch().count() - sent) / 1000.0;
      total_us += us;
      worst_us = std::max(worst_us, us);
      ++count;
    });
    if (!turn) state.SkipWithError(turn.error().message().c_str());
  }
  state.counters["mean_delta_us"] = count == 0 ? 0 : total_us / static_cast<double>(count);
  state.counters["worst_delta_us"] = worst_us;
}
BENCHMARK(BM_DeltaLatency)->UseRealTime()->Iterations(20);

void BM_RequestBody51Tools100Messages(benchmark::State& state) {
  std::vector<ToolSpec> tools;
  for (int i = 0; i < 51; ++i) {
    tools.push_back(ToolSpec{
        "tool_" + std::to_string(i), "Does one editing step on the timeline, carefully.",
        json::parse(
            R"({"type":"object","properties":{"clip_id":{"type":"string"},"at":{"type":"number","minimum":0},"track":{"type":"integer"}},"required":["clip_id","at"]})")
            .value()});
  }
  std::vector<Message> messages = {Message{Message::System{std::string(4000, 's')}}};
  for (int i = 0; messages.size() < 100; ++i) {
    messages.push_back(Message{Message::User{"please move the second clip a little later " + std::to_string(i), {}}});
    messages.push_back(Message{Message::Assistant{
        "", {ToolCall{"call_" + std::to_string(i), "tool_3", json::parse(R"({"clip_id":"c2","at":1.5})").value()}}}});
    messages.push_back(Message{Message::ToolResult{"call_" + std::to_string(i), R"({"ok":true,"moved":1})", {}}});
  }
  messages.resize(100);
  auto provider = OpenAiCompatProvider::with_extras("http://127.0.0.1:9/v1", "m", std::nullopt, {});
  for (auto _ : state) {
    auto text = json::to_compact(provider.request_body(ChatRequest{messages, tools}));
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_RequestBody51Tools100Messages)->Unit(benchmark::kMillisecond);

void BM_Base64Images24MiB(benchmark::State& state) {
  std::vector<std::uint8_t> bytes(24 * 1024 * 1024);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 131);
  std::string out;
  for (auto _ : state) {
    out.clear();
    out.reserve(4 * ((bytes.size() + 2) / 3));
    wire::append_base64(out, bytes);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Base64Images24MiB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
