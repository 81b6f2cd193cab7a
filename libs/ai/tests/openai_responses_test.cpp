#include "velmora/ai/openai_responses.hpp"

#include <gtest/gtest.h>

#include <random>

#include "loopback_server.hpp"
#include "velmora/core/json_parse.hpp"
#include "velmora/core/json_write.hpp"

namespace velmora::ai {
namespace {

namespace json = core::json;
using testing::LoopbackServer;
using testing::stream_pieces;
using namespace std::chrono_literals;

json::Value parse(std::string_view text) { return json::parse(text).value(); }

// ---- the event reader ----------------------------------------------------

struct EventCase {
  const char* text;
  std::size_t variant;  // index into ResponsesEvent's variant, when it reads
  const char* error;    // the whole message, or its start when it ends in '*'
};

TEST(ResponsesEventReader, ReadsOrRefusesEachForm) {
  const EventCase cases[] = {
      {R"({"type":"response.output_text.delta","delta":"Hi"})", 0, nullptr},
      {R"({"item_id":"m1","output_index":0,"sequence_number":4,"delta":"Hi","type":"response.output_text.delta"})", 0,
       nullptr},
      {R"({"type":"response.output_text.delta","delta":""})", 0, nullptr},
      {R"({"type":"response.reasoning_summary_text.delta","delta":"r"})", 1, nullptr},
      {R"({"type":"response.output_item.added","output_index":1,"item":null})", 2, nullptr},
      {R"({"type":"response.function_call_arguments.delta","output_index":1,"delta":"{"})", 3, nullptr},
      {R"({"type":"response.function_call_arguments.done","output_index":1,"arguments":"{}"})", 4, nullptr},
      {R"({"type":"response.output_item.done","output_index":18446744073709551615,"item":[1]})", 5, nullptr},
      {R"({"type":"response.completed","response":{}})", 6, nullptr},
      {R"({"type":"response.incomplete","response":{"incomplete_details":null}})", 7, nullptr},
      {R"({"type":"response.failed","response":{"error":{"code":"x"}}})", 8, nullptr},
      {R"({"type":"error","message":"boom"})", 9, nullptr},
      {R"({"type":"response.created","response":{"id":1}})", 10, nullptr},
      {R"({"type":"Response.Completed"})", 10, nullptr},
      {R"(["response.output_text.delta","x"])", 0, nullptr},
      {R"(["response.output_item.added",3,{}])", 2, nullptr},
      {R"(["response.output_item.added",3])", 0,
       "invalid length 1, expected struct variant ResponsesEvent::OutputItemAdded with 2 elements at line 1 column 1"},
      {R"({"type":"error"})", 0, "missing field `message`"},
      {R"({"delta":"x"})", 0, "missing field `type` at line 1 column 13"},
      {R"({"type":5})", 0, "invalid type: integer `5`, expected variant identifier*"},
      {R"({"type":"error","type":"error","message":"m"})", 0, "duplicate field `type`*"},
      {R"({"type":"response.output_text.delta","delta":"a","delta":"b"})", 0, "duplicate field `delta`"},
      {R"({"type":"response.output_item.added","output_index":-1,"item":{}})", 0,
       "invalid value: integer `-1`, expected u64"},
      {R"({"type":"response.output_item.added","output_index":1.5,"item":{}})", 0,
       "invalid type: floating point `1.5`, expected u64"},
      {R"({"type":"response.completed","response":{"output":null}})", 0, "invalid type: null, expected a sequence"},
      {R"({"type":"response.completed","response":null})", 0, "invalid type: null, expected struct ResponseEnvelope"},
      {R"({"type":"response.failed","response":{"error":{"message":null}}})", 0,
       "invalid type: null, expected a string"},
      {R"({"type":"response.output_text.delta","delta":5})", 0, "invalid type: integer `5`, expected a string"},
      {R"("text")", 0, "invalid type: string \"text\", expected internally tagged enum ResponsesEvent*"},
      {R"({)", 0, "*"},
      {R"({"type":"error","message":"m"} x)", 0, "trailing characters*"},
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.text);
    auto got = read_responses_event(c.text);
    if (c.error == nullptr) {
      ASSERT_TRUE(got) << got.error();
      EXPECT_EQ(got->value.index(), c.variant);
      continue;
    }
    ASSERT_FALSE(got);
    std::string want = c.error;
    if (want.ends_with('*')) {
      want.pop_back();
      EXPECT_TRUE(got.error().starts_with(want)) << got.error();
      EXPECT_NE(got.error().find(" at line 1 column "), std::string::npos) << got.error();
    } else {
      EXPECT_EQ(got.error(), want);
    }
  }
}

TEST(ResponsesEventReader, NestingOf127ReadsAnd128Fails) {
  const auto nested = [](int levels) {
    // The event object is level 1; the item adds levels - 1 arrays.
    return R"({"type":"response.output_item.added","output_index":0,"item":)" + std::string(levels - 1, '[') +
           std::string(levels - 1, ']') + "}";
  };
  EXPECT_TRUE(read_responses_event(nested(127)));
  auto deep = read_responses_event(nested(128));
  ASSERT_FALSE(deep);
  EXPECT_TRUE(deep.error().starts_with("recursion limit exceeded")) << deep.error();
}

TEST(ResponsesEventReader, FuzzedEventsNeverCrash) {
  const std::string seeds[] = {
      R"({"type":"response.completed","response":{"output":[{"type":"message","content":[{"type":"output_text","text":"x"}]}],"error":null}})",
      R"({"type":"response.function_call_arguments.delta","output_index":2,"delta":"{\"a\":1}"})",
      R"(["response.output_item.done",1,{"type":"function_call","call_id":"c","name":"n"}])"};
  std::mt19937 rng(99);
  for (int round = 0; round < 5000; ++round) {
    std::string text = seeds[rng() % 3];
    for (int k = 0; k < 3; ++k) {
      const std::size_t at = rng() % text.size();
      switch (rng() % 3) {
        case 0: text[at] = "{}[]\":,0-a\\"[rng() % 11]; break;
        case 1: text.erase(at, 1 + rng() % 4); break;
        default: text.insert(at, 1, static_cast<char>(rng() % 128)); break;
      }
      if (text.empty()) text = "{";
    }
    auto got = read_responses_event(text);
    if (!got) {
      EXPECT_EQ(got.error().find('\n'), std::string::npos);
    }
  }
}

// ---- the client over loopback ----------------------------------------------

std::string event(std::string_view json_text) { return "event: x\ndata: " + std::string(json_text) + "\n\n"; }
const std::string kCompletedEmpty = event(R"({"type":"response.completed","response":{"output":[]}})");

struct Turn {
  std::vector<ProviderStreamEvent::Kind> kinds;
  std::vector<std::string> texts;
  std::expected<ChatTurn, ProviderError> result = std::unexpected(ProviderError::cancelled());
};

Turn run(const OpenAiResponsesProvider& p, std::span<const Message> messages, const CancelFlag& cancel,
         std::span<const ToolSpec> tools = {}) {
  Turn t;
  t.result = p.chat(ChatRequest{messages, tools}, cancel, [&](const ProviderStreamEvent& e) {
    t.kinds.push_back(e.kind);
    t.texts.emplace_back(e.text);
  });
  return t;
}

struct ResponsesCase {
  const char* name;
  std::vector<std::string> pieces;
  std::string text;
  std::string reasoning;
  std::size_t events;
  std::size_t calls;
  FinishReason finish;
  std::string error;
};

class ResponsesStreamTest : public ::testing::TestWithParam<ResponsesCase> {};

TEST_P(ResponsesStreamTest, HandlesTheEvent) {
  const ResponsesCase& c = GetParam();
  LoopbackServer server;
  server.routes().Post("/v1/responses",
                       [&](const httplib::Request&, httplib::Response& res) { stream_pieces(res, c.pieces, 1ms); });
  server.start();
  auto p = OpenAiResponsesProvider::create(server.base() + "/v1", "m", std::nullopt, true);
  const std::vector<Message> messages = {Message{Message::User{"go", {}}}};
  CancelFlag cancel{false};
  auto t = run(p, messages, cancel);
  if (!c.error.empty()) {
    ASSERT_FALSE(t.result);
    EXPECT_EQ(t.result.error().message().substr(0, c.error.size()), c.error) << t.result.error().message();
    EXPECT_FALSE(p.replay_state());
    return;
  }
  ASSERT_TRUE(t.result) << t.result.error().message();
  EXPECT_EQ(t.result->text, c.text);
  EXPECT_EQ(t.result->reasoning, c.reasoning);
  EXPECT_EQ(t.kinds.size(), c.events);
  EXPECT_EQ(t.result->tool_calls.size(), c.calls);
  EXPECT_EQ(t.result->finish, c.finish);
}

const std::string kMessageItem =
    R"({"type":"message","content":[{"type":"output_text","text":"Hel"},{"type":"output_text","text":"lo"}]})";

INSTANTIATE_TEST_SUITE_P(
    Events, ResponsesStreamTest,
    ::testing::Values(
        ResponsesCase{"deltas_not_repeated_from_output",
                      {": c\n", event(R"({"type":"response.output_text.delta","delta":"Hel"})"),
                       event(R"({"type":"response.output_text.delta","delta":"lo"})"), "data:   \n",
                       event(R"({"type":"response.completed","response":{"output":[)" + kMessageItem + "]}}")},
                      "Hello",
                      "",
                      2,
                      0,
                      FinishReason::Stop,
                      ""},
        ResponsesCase{"text_from_output_once",
                      {event(R"({"type":"response.completed","response":{"output":[)" + kMessageItem + "]}}")},
                      "Hello",
                      "",
                      1,
                      0,
                      FinishReason::Stop,
                      ""},
        ResponsesCase{"reasoning_summary",
                      {event(R"({"type":"response.reasoning_summary_text.delta","delta":"think"})"), kCompletedEmpty},
                      "",
                      "think",
                      1,
                      0,
                      FinishReason::Stop,
                      ""},
        ResponsesCase{
            "reasoning_from_output",
            {event(
                R"({"type":"response.completed","response":{"output":[{"type":"reasoning","encrypted_content":"E","summary":[{"type":"summary_text","text":"a"},{"text":"b"}]}]}})")},
            "",
            "ab",
            1,
            0,
            FinishReason::Stop,
            ""},
        ResponsesCase{
            "streamed_items_in_index_order",
            {event(
                 R"({"type":"response.output_item.added","output_index":2,"item":{"type":"function_call","call_id":"c2","name":"b"}})"),
             event(
                 R"({"type":"response.output_item.added","output_index":0,"item":{"type":"function_call","call_id":"c0","name":"a"}})"),
             event(R"({"type":"response.function_call_arguments.delta","output_index":0,"delta":"[1,"})"),
             event(R"({"type":"response.function_call_arguments.delta","output_index":0,"delta":"2]"})"),
             kCompletedEmpty},
            "",
            "",
            0,
            2,
            FinishReason::ToolCalls,
            ""},
        ResponsesCase{"delta_without_item_lacks_call_id",
                      {event(R"({"type":"response.function_call_arguments.delta","output_index":0,"delta":"{}"})"),
                       kCompletedEmpty},
                      "",
                      "",
                      0,
                      0,
                      FinishReason::Stop,
                      "unexpected response from the AI provider: Responses function call is missing call_id"},
        ResponsesCase{
            "arguments_delta_on_a_non_object_item",
            {event(R"({"type":"response.output_item.added","output_index":0,"item":7})"),
             event(R"({"type":"response.function_call_arguments.delta","output_index":0,"delta":"{}"})"),
             event(
                 R"({"type":"response.output_item.done","output_index":0,"item":{"type":"function_call","id":"i","name":"n","arguments":" "}})"),
             kCompletedEmpty},
            "",
            "",
            0,
            1,
            FinishReason::ToolCalls,
            ""},
        ResponsesCase{
            "incomplete_for_tokens",
            {event(R"({"type":"response.output_text.delta","delta":"par"})"),
             event(
                 R"({"type":"response.incomplete","response":{"incomplete_details":{"reason":"max_output_tokens"},"output":[{"type":"function_call","call_id":"c","name":"n"}]}})")},
            "par",
            "",
            1,
            0,
            FinishReason::Length,
            ""},
        ResponsesCase{
            "incomplete_other",
            {event(R"({"type":"response.incomplete","response":{"incomplete_details":{"reason":"content_filter"}}})")},
            "",
            "",
            0,
            0,
            FinishReason::Stop,
            "unexpected response from the AI provider: Responses request was incomplete: content_filter"},
        ResponsesCase{"incomplete_unknown",
                      {event(R"({"type":"response.incomplete","response":{}})")},
                      "",
                      "",
                      0,
                      0,
                      FinishReason::Stop,
                      "unexpected response from the AI provider: Responses request was incomplete: unknown"},
        ResponsesCase{"failed",
                      {event(R"({"type":"response.failed","response":{"error":{"message":""}}})")},
                      "",
                      "",
                      0,
                      0,
                      FinishReason::Stop,
                      "unexpected response from the AI provider: Responses request failed: unknown provider error"},
        ResponsesCase{"error_event",
                      {event(R"({"type":"error","message":"overloaded"})")},
                      "",
                      "",
                      0,
                      0,
                      FinishReason::Stop,
                      "unexpected response from the AI provider: Responses stream error: overloaded"},
        ResponsesCase{
            "done_before_terminal",
            {event(R"({"type":"response.output_text.delta","delta":"a"})"), "data: [DONE]\n\n", kCompletedEmpty},
            "",
            "",
            0,
            0,
            FinishReason::Stop,
            "unexpected response from the AI provider: Responses stream ended without a terminal event"},
        ResponsesCase{"lone_brace",
                      {"data: {\n\n"},
                      "",
                      "",
                      0,
                      0,
                      FinishReason::Stop,
                      "unexpected response from the AI provider: bad Responses SSE event: "},
        ResponsesCase{
            "unparseable_arguments",
            {event(
                R"({"type":"response.completed","response":{"output":[{"type":"function_call","call_id":"c","name":"split","arguments":"{"}]}})")},
            "",
            "",
            0,
            0,
            FinishReason::Stop,
            "unexpected response from the AI provider: Responses function call 'split' has unparseable arguments: "},
        ResponsesCase{"html",
                      {"<!doctype html><p>hi</p>"},
                      "",
                      "",
                      0,
                      0,
                      FinishReason::Stop,
                      "unexpected response from the AI provider: the answer carried no stream data: <!doctype html>"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

ImagePart image(std::string label, std::size_t bytes) {
  return ImagePart::png(std::vector<std::uint8_t>(bytes, 7), std::move(label));
}

TEST(ResponsesReplay, SecondRequestReplaysOutputItemsAndRebuildsToolOutputs) {
  LoopbackServer server;
  std::atomic<int> turn{0};
  const std::string reasoning1 = R"({"encrypted_content":"ENC1","id":"r1","summary":[],"type":"reasoning"})";
  const std::string call1 = R"({"arguments":"{}","call_id":"c1","id":"f1","name":"seek","type":"function_call"})";
  const std::string call2 =
      R"({"arguments":"{\"at\":2}","call_id":"c2","id":"f2","name":"split","type":"function_call"})";
  const std::string call3 = R"({"arguments":"{}","call_id":"c3","id":"f3","name":"render","type":"function_call"})";
  server.routes().Post("/responses", [&](const httplib::Request&, httplib::Response& res) {
    const int n = turn++;
    if (n == 0) {
      stream_pieces(res, {event(R"({"type":"response.completed","response":{"output":[)" + reasoning1 + "," + call1 +
                                "," + call2 + "]}}")});
    } else if (n == 1) {
      stream_pieces(res, {event(R"({"type":"response.completed","response":{"output":[)" + call3 + "]}}")});
    } else {
      stream_pieces(res, {event(R"({"type":"response.output_text.delta","delta":"done"})"), kCompletedEmpty});
    }
  });
  server.start();
  auto p = OpenAiResponsesProvider::create(server.base(), "gpt", "k", false);
  CancelFlag cancel{false};
  std::vector<Message> history = {Message{Message::System{"A"}}, Message{Message::System{"B"}},
                                  Message{Message::User{"cut it", {}}}};
  auto first = run(p, history, cancel);
  ASSERT_TRUE(first.result) << first.result.error().message();
  ASSERT_EQ(first.result->tool_calls.size(), 2U);
  auto state = p.replay_state();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->items.size(), 3U);
  EXPECT_EQ(state->call_ids, (std::set<std::string>{"c1", "c2"}));
  EXPECT_EQ(state->prefix_len, 3U);
  EXPECT_EQ(state->assistant_index, 3U);

  history.push_back(Message{Message::Assistant{"", first.result->tool_calls}});
  history.push_back(Message{Message::ToolResult{"c1", "ok", {image("frame 1", 4)}}});
  history.push_back(Message{Message::ToolResult{"c2", "split", {}}});
  auto second = run(p, history, cancel);
  ASSERT_TRUE(second.result) << second.result.error().message();

  const auto bodies = server.requests();
  ASSERT_EQ(bodies.size(), 2U);
  const std::string want_input =
      R"([{"content":[{"text":"cut it","type":"input_text"}],"role":"user"},)" + reasoning1 + "," + call1 + "," +
      call2 +
      R"(,{"call_id":"c1","output":[{"text":"ok\n[attachments: frame 1]","type":"input_text"},{"detail":"auto","image_url":"data:image/png;base64,BwcHBw==","type":"input_image"}],"type":"function_call_output"},)"
      R"({"call_id":"c2","output":"split","type":"function_call_output"}])";
  EXPECT_EQ(bodies[1].body, R"({"include":["reasoning.encrypted_content"],"input":)" + want_input +
                                R"(,"instructions":"A\n\nB","model":"gpt","store":false,"stream":true})");

  state = p.replay_state();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->items.size(), 6U);
  EXPECT_EQ(state->prefix_len, 3U);
  EXPECT_EQ(state->assistant_index, 6U);
  EXPECT_EQ(state->call_ids, std::set<std::string>{"c3"});

  // The image budget drops the old picture from the history; the replay must
  // not bring it back.
  std::get<Message::ToolResult>(history[4].value).images.clear();
  history.push_back(Message{Message::Assistant{"", second.result->tool_calls}});
  history.push_back(Message{Message::ToolResult{"c3", "rendered", {}}});
  auto third = run(p, history, cancel);
  ASSERT_TRUE(third.result) << third.result.error().message();
  EXPECT_EQ(third.result->text, "done");
  const std::string body3 = server.requests()[2].body;
  EXPECT_EQ(body3.find("base64"), std::string::npos) << body3;
  EXPECT_NE(body3.find(R"({"call_id":"c1","output":"ok","type":"function_call_output"})"), std::string::npos);
  EXPECT_NE(body3.find(call3), std::string::npos);
  EXPECT_FALSE(p.replay_state());
}

TEST(ResponsesClient, RetriesClearReplayAndCancelWinsOverCompletion) {
  LoopbackServer server;
  std::atomic<int> calls{0};
  server.routes().Post("/busy/responses", [&](const httplib::Request&, httplib::Response& res) {
    ++calls;
    res.status = 503;
    res.set_content("busy", "text/plain");
  });
  server.routes().Post("/bad/responses", [&](const httplib::Request&, httplib::Response& res) {
    ++calls;
    res.status = 400;
    res.set_content("no", "text/plain");
  });
  server.routes().Post("/tools/responses", [&](const httplib::Request&, httplib::Response& res) {
    stream_pieces(
        res,
        {event(
            R"({"type":"response.completed","response":{"output":[{"type":"function_call","call_id":"c","name":"n"}]}})")});
  });
  server.start();
  TransportOptions quick;
  quick.retry_sleep = [](std::chrono::milliseconds) {};
  const std::vector<Message> messages = {Message{Message::User{"u", {}}}};
  CancelFlag cancel{false};

  auto p = OpenAiResponsesProvider::create(server.base() + "/tools", "m", std::nullopt, true, quick);
  ASSERT_TRUE(run(p, messages, cancel).result);
  ASSERT_TRUE(p.replay_state());
  CancelFlag stop{false};
  auto cancelled = p.chat(ChatRequest{messages, {}}, stop, [&](const ProviderStreamEvent&) {});
  ASSERT_TRUE(cancelled);  // sanity: a second turn works
  stop = true;
  auto seen = run(p, messages, stop);
  EXPECT_EQ(seen.result.error(), ProviderError::cancelled());
  EXPECT_FALSE(p.replay_state());

  auto busy = OpenAiResponsesProvider::create(server.base() + "/busy", "m", std::nullopt, true, quick);
  EXPECT_EQ(run(busy, messages, cancel).result.error(), ProviderError::http(503, "busy"));
  EXPECT_EQ(calls.load(), 3);
  auto bad = OpenAiResponsesProvider::create(server.base() + "/bad", "m", std::nullopt, true, quick);
  EXPECT_EQ(run(bad, messages, cancel).result.error(), ProviderError::http(400, "no"));
  EXPECT_EQ(calls.load(), 4);
}

TEST(ResponsesClient, CancelAfterTheLastLineStillCancels) {
  LoopbackServer server;
  server.routes().Post("/responses", [&](const httplib::Request&, httplib::Response& res) {
    stream_pieces(res, {event(R"({"type":"response.output_text.delta","delta":"a"})"), kCompletedEmpty});
  });
  server.start();
  auto p = OpenAiResponsesProvider::create(server.base(), "m", std::nullopt, true);
  const std::vector<Message> messages = {Message{Message::User{"u", {}}}};
  CancelFlag cancel{false};
  auto got = p.chat(ChatRequest{messages, {}}, cancel, [&](const ProviderStreamEvent&) { cancel = true; });
  EXPECT_EQ(got.error(), ProviderError::cancelled());
}

TEST(ResponsesClient, TestConnectionCountsModels) {
  LoopbackServer server;
  server.routes().Get("/a/models", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"data":[]})", "application/json");
  });
  server.routes().Get("/b/models", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"data":[{},{}]})", "application/json");
  });
  server.routes().Get("/c/models", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"object":"list"})", "application/json");
  });
  server.routes().Get("/d/models", [](const httplib::Request&, httplib::Response& res) {
    res.status = 401;
    res.set_content(std::string(300, 'e'), "text/plain");
  });
  server.start();
  const auto at = [&](const char* path) {
    return OpenAiResponsesProvider::create(server.base() + path, "m", "k", true).test_connection();
  };
  EXPECT_EQ(at("/a").value(), "Connected.");
  EXPECT_EQ(at("/b").value(), "Connected \u00b7 2 models available.");
  EXPECT_EQ(at("/c").value(), "Connected.");
  EXPECT_EQ(at("/d").error(), ProviderError::http(401, std::string(200, 'e') + "\u2026"));
}

TEST(ResponsesRequest, BodyMembersAndInputItems) {
  auto p = OpenAiResponsesProvider::create("http://h///", "m", std::nullopt, true);
  EXPECT_EQ(p.base_url(), "http://h");
  const std::vector<ToolSpec> tools = {ToolSpec{"split", "Split a clip", parse(R"({"type":"object"})")}};
  const std::vector<Message> messages = {
      Message{Message::User{"", {}}},
      Message{Message::Assistant{"sure", {ToolCall{"c1", "split", parse("[1,2]")}}}},
  };
  const auto body = json::to_compact(p.request_body(ChatRequest{messages, tools})).value();
  EXPECT_EQ(
      body,
      R"({"include":["reasoning.encrypted_content"],"input":[{"content":[{"text":"","type":"input_text"}],"role":"user"},)"
      R"({"content":[{"text":"sure","type":"output_text"}],"role":"assistant"},)"
      R"({"arguments":"[1,2]","call_id":"c1","name":"split","type":"function_call"}],"instructions":"","model":"m",)"
      R"("reasoning":{"summary":"auto"},"store":false,"stream":true,"tools":[{"description":"Split a clip","name":"split",)"
      R"("parameters":{"type":"object"},"strict":false,"type":"function"}]})");
}

}  // namespace
}  // namespace velmora::ai
