#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <string>

#include "velmora/settings/settings.hpp"
#include "velmora/testing/temp_dir.hpp"

namespace velmora::settings {
namespace {

using test_support::TempDir;

TEST(SettingsLoad, MissingFileGivesDefaults) {
  TempDir dir;
  auto s = load(dir / "config.toml");
  ASSERT_TRUE(s.has_value()) << s.error();
  EXPECT_EQ(*s, Settings{});
  EXPECT_EQ(s->ai.source, AiSource::Local);
  EXPECT_EQ(s->theme, ThemeName::DarkBlue);
  EXPECT_EQ(s->storage.download_quota_mib, 2048U);
  EXPECT_FALSE(s->storage.root.has_value());
  EXPECT_TRUE(s->providers.empty());
  EXPECT_EQ(s->cloud_base_url, "");
}

struct LoadCase {
  const char* name;
  const char* text;
  std::function<void(const Settings&)> check;
};

class SettingsLoadCases : public testing::TestWithParam<LoadCase> {};

TEST_P(SettingsLoadCases, Reads) {
  auto s = parse(GetParam().text, "config.toml");
  ASSERT_TRUE(s.has_value()) << s.error();
  GetParam().check(*s);
}

const LoadCase kLoadCases[] = {
    {"UrlAndModelWithoutSourceIsCustom", "[ai]\nbase_url = \"http://h\"\nmodel = \"m\"\n",
     [](const Settings& s) { EXPECT_EQ(s.ai.source, AiSource::Custom); }},
    {"BlankModelWithoutSourceIsLocal", "[ai]\nbase_url = \"http://h\"\nmodel = \"  \"\n",
     [](const Settings& s) { EXPECT_EQ(s.ai.source, AiSource::Local); }},
    {"ShortOpenRouterSpelling", "[ai]\nbase_url = \"x\"\nmodel = \"m\"\nsource = \"or\"\n",
     [](const Settings& s) { EXPECT_EQ(s.ai.source, AiSource::OpenRouter); }},
    {"CapitalisedSourceFallsBackToTheRule", "[ai]\nbase_url = \"x\"\nmodel = \"m\"\nsource = \"Local\"\n",
     [](const Settings& s) { EXPECT_EQ(s.ai.source, AiSource::Custom); }},
    {"ChoiceSpellings",
     "[ai]\napi_protocol = \"response\"\nreasoning_summary = \"none\"\nautonomy = \"full\"\nsource = \"endpoint\"\n"
     "[appearance]\ntheme = \"default\"\n",
     [](const Settings& s) {
       EXPECT_EQ(s.ai.api_protocol, ApiProtocol::Responses);
       EXPECT_EQ(s.ai.reasoning_summary, ReasoningSummary::Off);
       EXPECT_EQ(s.ai.autonomy, Autonomy::Full);
       EXPECT_EQ(s.ai.source, AiSource::Custom);
       EXPECT_EQ(s.theme, ThemeName::Default);
     }},
    {"UnknownOrMistypedChoicesKeepDefaults",
     "[ai]\napi_protocol = \" responses\"\nautonomy = 1\n[appearance]\ntheme = \"Ember\"\n",
     [](const Settings& s) {
       EXPECT_EQ(s.ai.api_protocol, ApiProtocol::ChatCompletions);
       EXPECT_EQ(s.ai.autonomy, Autonomy::Confirm);
       EXPECT_EQ(s.theme, ThemeName::DarkBlue);
     }},
    {"InlineAiTableIsIgnoredWhole", "ai = { base_url = \"x\", model = \"m\", api_key = \"k\" }\n",
     [](const Settings& s) { EXPECT_EQ(s.ai, AiSettings{}); }},
    {"EmptyKeyCountsAsPresent", "[ai]\napi_key = \"\"\n",
     [](const Settings& s) { EXPECT_EQ(s.ai.api_key, std::optional<std::string>("")); }},
    {"QuotaAtTheTop", "[storage]\ndownload_quota_mib = 1048576\n",
     [](const Settings& s) { EXPECT_EQ(s.storage.download_quota_mib, 1048576U); }},
    {"QuotaZero", "[storage]\ndownload_quota_mib = 0\n",
     [](const Settings& s) { EXPECT_EQ(s.storage.download_quota_mib, 2048U); }},
    {"QuotaTooLarge", "[storage]\ndownload_quota_mib = 1048577\n",
     [](const Settings& s) { EXPECT_EQ(s.storage.download_quota_mib, 2048U); }},
    {"QuotaAsString", "[storage]\ndownload_quota_mib = \"4096\"\n",
     [](const Settings& s) { EXPECT_EQ(s.storage.download_quota_mib, 2048U); }},
    {"RelativeRoot", "[storage]\nroot = \"data/x\"\n",
     [](const Settings& s) { EXPECT_FALSE(s.storage.root.has_value()); }},
    {"BlankRoot", "[storage]\nroot = \"   \"\n", [](const Settings& s) { EXPECT_FALSE(s.storage.root.has_value()); }},
    {"RootKeepsTrailingSpace", "[storage]\nroot = \"/data/x \"\n",
     [](const Settings& s) { EXPECT_EQ(s.storage.root, std::filesystem::path("/data/x ")); }},
    {"OverridesOnlyFromPathsTable",
     "[storage]\nluts = \"/wrong\"\n[storage.paths]\nluts = \"/l\"\ndownload = \"/d\"\nproxies = \"rel\"\n",
     [](const Settings& s) {
       EXPECT_EQ(s.storage.paths.luts, std::filesystem::path("/l"));
       EXPECT_EQ(s.storage.paths.download, std::filesystem::path("/d"));
       EXPECT_FALSE(s.storage.paths.proxies.has_value());
     }},
    {"DottedTablesAreSections", "ai.model = \"m\"\nai.base_url = \"u\"\n",
     [](const Settings& s) { EXPECT_EQ(s.ai.model, "m"); }},
    {"CloudTableWinsOverAccount", "[cloud]\n[account]\nbase_url = \"http://old\"\n",
     [](const Settings& s) { EXPECT_EQ(s.cloud_base_url, ""); }},
    {"LegacyAccountWithoutCloud", "[account]\nbase_url = \"http://old\"\n",
     [](const Settings& s) { EXPECT_EQ(s.cloud_base_url, "http://old"); }},
    {"ProvidersAreTablesOnly", "[providers]\nstray = \"x\"\n[providers.fal]\napi_key = \"k\"\n[providers.pexels]\n",
     [](const Settings& s) {
       ASSERT_EQ(s.providers.size(), 2U);
       EXPECT_EQ(s.provider("fal").api_key, std::optional<std::string>("k"));
       EXPECT_EQ(s.provider("pexels"), ProviderSettings{});
       EXPECT_EQ(s.provider("Fal"), ProviderSettings{});
     }},
};

INSTANTIATE_TEST_SUITE_P(Table, SettingsLoadCases, testing::ValuesIn(kLoadCases),
                         [](const auto& case_info) { return case_info.param.name; });

TEST(SettingsLoad, ReadAndParseFailuresNameThePath) {
  TempDir dir;
  const auto bad_utf8 = dir.write("bad.toml", "[ai]\nmodel = \"\xff\"\n");
  auto r = load(bad_utf8);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "could not read " + bad_utf8.string() + ": stream did not contain valid UTF-8");

  auto folder = load(dir.path());
  ASSERT_FALSE(folder.has_value());
  EXPECT_TRUE(folder.error().starts_with("could not read " + dir.path().string() + ": ")) << folder.error();

  const auto broken = dir.write("broken.toml", "[ai\n");
  auto p = load(broken);
  ASSERT_FALSE(p.has_value());
  EXPECT_TRUE(p.error().starts_with("could not parse " + broken.string() + ": ")) << p.error();
  EXPECT_NE(p.error().find("line 1"), std::string::npos) << p.error();
}

TEST(SettingsLoad, ProviderKeyResolution) {
  ProviderSettings fal{.api_key = "  ", .api_key_env = "VELMORA_TEST_FAL_KEY"};
  ::unsetenv("VELMORA_TEST_FAL_KEY");
  EXPECT_EQ(fal.resolve_key(), std::nullopt);
  ::setenv("VELMORA_TEST_FAL_KEY", "", 1);
  EXPECT_EQ(fal.resolve_key(), std::nullopt);
  ::setenv("VELMORA_TEST_FAL_KEY", "secret", 1);
  EXPECT_EQ(fal.resolve_key(), std::optional<std::string>("secret"));
  fal.api_key = "written";
  EXPECT_EQ(fal.resolve_key(), std::optional<std::string>("written"));
  ::unsetenv("VELMORA_TEST_FAL_KEY");
}

TEST(SettingsLoad, Completeness) {
  AiSettings ai{.model = "m", .api_key_env = "UNSET_VARIABLE_NAME", .source = AiSource::OpenRouter};
  EXPECT_TRUE(ai.is_configured());
  ai.api_key_env = " ";
  EXPECT_FALSE(ai.is_configured());
  ai.source = AiSource::Local;
  EXPECT_FALSE(ai.is_configured());
  ai.base_url = "http://localhost:11434";
  EXPECT_TRUE(ai.is_configured());
  ai.model = "\t";
  EXPECT_FALSE(ai.is_configured());
}

TEST(SettingsLoad, FixedPathsFollowHome) {
  const char* old = std::getenv("HOME");
  const std::string saved = old != nullptr ? old : "";
  ::setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(default_config_path(), std::filesystem::path("/home/someone/.velmora/config.toml"));
  EXPECT_EQ(agent_dir(), std::filesystem::path("/home/someone/.velmora/agent"));
  if (old != nullptr) ::setenv("HOME", saved.c_str(), 1);
}

}  // namespace
}  // namespace velmora::settings
