#include <gtest/gtest.h>

#include <cstdlib>

#include "velmora/ai/catalog.hpp"
#include "velmora/ai/providers.hpp"
#include "velmora/core/json_write.hpp"

namespace velmora::ai {
namespace {

using settings::AiSettings;
using settings::AiSource;

TEST(Catalog, LooksUpModelsAndServerIds) {
  ASSERT_NE(local_model(" qwen3-32b "), nullptr);
  EXPECT_EQ(local_model(" qwen3-32b ")->id, "qwen3:32b");
  EXPECT_EQ(local_model("Qwen3-32b"), nullptr);
  ASSERT_NE(openrouter_model("x-ai/grok-4.20"), nullptr);
  EXPECT_EQ(openrouter_model("x-ai/grok-4.20")->label, "Grok 4.20 Reasoning");
  EXPECT_EQ(openrouter_model("x-ai/grok-4.2"), nullptr);

  const struct {
    const char* installed;
    bool matches;
  } cases[] = {{"library/qwen3:14b", true}, {"qwen3:14b-q4_K_M", true}, {" qwen3:14b ", true},
               {"hf:qwen3:14b", true},      {"qwen3:14", false},        {"qwen3:140b", false}};
  for (const auto& c : cases) EXPECT_EQ(id_matches(c.installed, "qwen3:14b"), c.matches) << c.installed;

  const std::vector<std::string> only120 = {"gpt-oss:120b"};
  EXPECT_FALSE(resolve_local_installed_id("gpt-oss:20b", only120));
  const std::vector<std::string> both = {"qwen3-14b", "qwen3:14b"};
  EXPECT_EQ(resolve_local_installed_id("qwen3-14b", both), "qwen3:14b");
  const auto none = local_models_availability({});
  ASSERT_EQ(none.size(), 5U);
  for (const auto& row : none) {
    EXPECT_FALSE(row.available);
    EXPECT_FALSE(row.installed_id);
  }
}

AiSettings ai(AiSource source, std::string model, std::string base = "http://127.0.0.1:11434/v1") {
  AiSettings s;
  s.source = source;
  s.model = std::move(model);
  s.base_url = std::move(base);
  return s;
}

TEST(ProviderConfig, ValidatesResolvesAndChoosesTheClient) {
  EXPECT_TRUE(validate_ai_settings(ai(AiSource::Local, "qwen3-14b")));
  EXPECT_EQ(validate_ai_settings(ai(AiSource::Local, " mistral ")).error(),
            "Model 'mistral' is not in the supported local list.");
  EXPECT_EQ(validate_ai_settings(ai(AiSource::Local, "")).error(), "Local AI needs a base URL and a supported model.");
  EXPECT_TRUE(validate_ai_settings(ai(AiSource::Custom, "anything")));
  EXPECT_EQ(validate_ai_settings(ai(AiSource::OpenRouter, "openai/gpt-5.5")).error(),
            "OpenRouter needs an API key and a supported model.");

  ::unsetenv("VELMORA_TEST_UNSET_KEY");
  auto local = ai(AiSource::Local, "qwen3:14b");
  local.api_key_env = "VELMORA_TEST_UNSET_KEY";
  local.api_key = "written";
  EXPECT_EQ(provider_from_ai(local).error(),
            "api_key_env points at 'VELMORA_TEST_UNSET_KEY' but that environment variable is unset");
  ::setenv("VELMORA_TEST_SET_KEY", "from-env", 1);
  EXPECT_EQ(resolve_api_key(std::string("written"), std::string("VELMORA_TEST_SET_KEY")).value(), "from-env");
  EXPECT_EQ(resolve_api_key(std::string(" "), std::nullopt).value(), " ");

  auto openrouter = ai(AiSource::OpenRouter, "moonshotai/kimi-k3");
  openrouter.api_key = "sk-or";
  auto made = provider_from_ai(openrouter);
  ASSERT_TRUE(made) << made.error();
  const auto& compat = std::get<OpenAiCompatProvider>(made->client());
  EXPECT_EQ(compat.base_url(), kOpenRouterEndpoint);
  const auto body = core::json::to_compact(compat.request_body(ChatRequest{})).value();
  EXPECT_EQ(
      body,
      R"({"messages":[],"model":"moonshotai/kimi-k3","provider":{"allow_fallbacks":false,"order":["moonshotai"]},"stream":true})");
  EXPECT_TRUE(compat.extras().attribution);
  EXPECT_FALSE(openrouter_compat_extras("openai/gpt-5.5").provider_order);

  auto custom = ai(AiSource::Custom, " gpt ", " http://h/v1/ ");
  custom.api_protocol = settings::ApiProtocol::Responses;
  custom.reasoning_summary = settings::ReasoningSummary::Off;
  auto responses = provider_from_ai(custom);
  ASSERT_TRUE(responses);
  const auto& r = std::get<OpenAiResponsesProvider>(responses->client());
  EXPECT_FALSE(r.reasoning_summaries());
  EXPECT_EQ(r.model(), "gpt");
  EXPECT_EQ(r.base_url(), "http://h/v1");
  EXPECT_EQ(responses->list_models().error().message(),
            "unexpected response from the AI provider: list_models is only available for Chat Completions endpoints");

  custom.api_key = "sk\nX: y";
  custom.api_protocol = settings::ApiProtocol::ChatCompletions;
  EXPECT_EQ(provider_from_ai(custom).error(), "the API key contains a line break or another control character");
}

}  // namespace
}  // namespace velmora::ai
