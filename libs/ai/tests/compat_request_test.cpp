#include <gtest/gtest.h>

#include "velmora/ai/openai_compat.hpp"
#include "velmora/core/json_parse.hpp"
#include "velmora/core/json_write.hpp"
#include "wire.hpp"

namespace velmora::ai {
namespace {

namespace json = core::json;

std::string compact(const json::Value& v) { return json::to_compact(v).value(); }

ImagePart image(std::string label, std::vector<std::uint8_t> bytes) {
  return ImagePart::png(std::move(bytes), std::move(label));
}

TEST(CompatRequest, BodyKeysAndExtras) {
  auto plain = OpenAiCompatProvider::with_extras("http://h///", "m", std::nullopt, {});
  EXPECT_EQ(plain.base_url(), "http://h");
  EXPECT_EQ(OpenAiCompatProvider::with_extras("///", "m", std::nullopt, {}).base_url(), "");
  EXPECT_EQ(compact(plain.request_body(ChatRequest{})), R"({"messages":[],"model":"m","stream":true})");

  OpenAiCompatExtras empty_order;
  empty_order.provider_order = std::vector<std::string>{};
  empty_order.allow_fallbacks = true;
  auto p = OpenAiCompatProvider::with_extras("http://h", "m", std::nullopt, empty_order);
  const std::vector<ToolSpec> tools = {
      ToolSpec{"seek", "Move the playhead", json::parse(R"({"type":"object"})").value()}};
  EXPECT_EQ(
      compact(p.request_body(ChatRequest{{}, tools})),
      R"({"messages":[],"model":"m","stream":true,"tools":[{"function":{"description":"Move the playhead","name":"seek","parameters":{"type":"object"}},"type":"function"}]})");
}

TEST(CompatRequest, MessagesWithToolRunsAndAttachments) {
  const std::vector<Message> messages = {
      Message{Message::System{"sys"}},
      Message{Message::User{"", {image("pic", {0xFF})}}},
      Message{Message::Assistant{"", {ToolCall{"a", "seek", json::Object{}}}}},
      Message{Message::ToolResult{"a", "r1", {}}},
      Message{Message::ToolResult{"b", "r2", {image("L1", {1, 2}), image("L2", {3})}}},
      Message{Message::ToolResult{"c", "r3", {image("L3", {})}}},
      Message{Message::User{"next", {}}},
      Message{Message::ToolResult{"d", "r4", {image("L4", {4, 5, 6})}}},
  };
  const std::string got = compact(json::Value(to_openai_messages(messages)));
  EXPECT_EQ(
      got,
      R"([{"content":"sys","role":"system"},)"
      R"({"content":[{"text":"","type":"text"},{"image_url":{"url":"data:image/png;base64,/w=="},"type":"image_url"}],"role":"user"},)"
      R"({"content":"","role":"assistant","tool_calls":[{"function":{"arguments":"{}","name":"seek"},"id":"a","type":"function"}]},)"
      R"({"content":"r1","role":"tool","tool_call_id":"a"},)"
      R"({"content":"r2","role":"tool","tool_call_id":"b"},)"
      R"({"content":"r3","role":"tool","tool_call_id":"c"},)"
      R"({"content":[{"text":"[tool attachments: b: L1, L2; c: L3]","type":"text"},)"
      R"({"image_url":{"url":"data:image/png;base64,AQI="},"type":"image_url"},)"
      R"({"image_url":{"url":"data:image/png;base64,Aw=="},"type":"image_url"},)"
      R"({"image_url":{"url":"data:image/png;base64,"},"type":"image_url"}],"role":"user"},)"
      R"({"content":"next","role":"user"},)"
      R"({"content":"r4","role":"tool","tool_call_id":"d"},)"
      R"({"content":[{"text":"[tool attachments: d: L4]","type":"text"},{"image_url":{"url":"data:image/png;base64,BAUG"},"type":"image_url"}],"role":"user"}])");
}

TEST(CompatRequest, CopiedMessagesShareImageBuffers) {
  const Message m{Message::User{"u", {image("a", {1}), image("b", {2})}}};
  const Message copy = m;
  const auto& a = std::get<Message::User>(m.value).images;
  const auto& b = std::get<Message::User>(copy.value).images;
  EXPECT_EQ(a[0].data.get(), b[0].data.get());
  EXPECT_EQ(a[1].data.get(), b[1].data.get());
  EXPECT_EQ(ImagePart::png({}, "x").media_type, "image/png");
}

TEST(Wire, ErrorBodyExcerptsAndBase64) {
  EXPECT_EQ(wire::error_body_excerpt(std::string(600, 'a'), 500), std::string(500, 'a') + "\u2026");
  EXPECT_EQ(wire::error_body_excerpt(std::string(499, 'a') + "\u20ac", 500), std::string(499, 'a') + "\u2026");
  EXPECT_EQ(wire::error_body_excerpt("short", 500), "short");
  EXPECT_EQ(wire::error_body_excerpt("\xFF\xFE", 500), "<unreadable error body>");
  // Pieces larger than the encoder's block join without padding in between.
  std::vector<std::uint8_t> big(3 * 1024 * 1024 + 4, 0);
  std::string encoded;
  wire::append_base64(encoded, big);
  EXPECT_EQ(encoded.size(), 4 * ((big.size() + 2) / 3));
  EXPECT_EQ(encoded.find('='), encoded.size() - 2);
  EXPECT_EQ(ProviderError::http(503, "busy").message(), "the AI provider returned HTTP 503: busy");
  EXPECT_EQ(ProviderError::unreachable("").message(), "could not reach the AI provider: ");
}

// A plain reference: six bits at a time.
std::string reference_base64(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    for (int k = 18; k >= 0; k -= 6) out += kAlphabet[(v >> k) & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t v = std::uint32_t{bytes[i]} << 16;
    if (rest == 2) v |= std::uint32_t{bytes[i + 1]} << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

TEST(Wire, Base64MatchesAReferenceAcrossStripesAndPieces) {
  // Sizes below, at and above the sizes where the encoder splits its work.
  const std::size_t mib = 1024 * 1024;
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}, 2 * mib - 1,
                                 4 * mib + 1, 3 * mib * 3 + 2, 17 * mib + 2}) {
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t state = 0x9E3779B9U ^ static_cast<std::uint32_t>(size);
    for (auto& b : bytes) {
      state = state * 1664525U + 1013904223U;
      b = static_cast<std::uint8_t>(state >> 24);
    }
    std::string out = "data:;base64,";
    wire::append_base64(out, bytes);
    EXPECT_EQ(out, "data:;base64," + reference_base64(bytes)) << size;
  }
}

}  // namespace
}  // namespace velmora::ai
