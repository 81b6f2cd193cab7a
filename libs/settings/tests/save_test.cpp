#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "velmora/core/atomic_file.hpp"
#include "velmora/settings/settings.hpp"
#include "velmora/testing/temp_dir.hpp"

namespace velmora::settings {
namespace {

using test_support::TempDir;

std::string read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

unsigned mode_of(const std::filesystem::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0);
  return st.st_mode & 07777;
}

Settings loaded(const std::filesystem::path& p) {
  auto s = load(p);
  EXPECT_TRUE(s.has_value()) << s.error();
  return s.value_or(Settings{});
}

std::size_t entries_in(const std::filesystem::path& dir) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

TEST(SettingsSave, DefaultsIntoAMissingFolder) {
  TempDir dir;
  const auto path = dir / "nested/.velmora/config.toml";
  ASSERT_TRUE(save(path, Settings{}).has_value());
  EXPECT_EQ(read(path), "[ai]\nbase_url = \"\"\nmodel = \"\"\n\n[appearance]\ntheme = \"dark-blue\"\n");
  EXPECT_EQ(mode_of(path), 0600U);
  EXPECT_EQ(entries_in(path.parent_path()), 1U);
}

// Saves `settings` changed by `edit` into a file holding `before`.
struct EditCase {
  const char* name;
  const char* before;
  void (*edit)(Settings&);
  const char* after;
};

class SettingsSaveEdits : public testing::TestWithParam<EditCase> {};

TEST_P(SettingsSaveEdits, ChangesOnlyWhatTheRecordManages) {
  TempDir dir;
  const auto path = dir.write("config.toml", GetParam().before);
  Settings s = loaded(path);
  GetParam().edit(s);
  auto saved = save(path, s);
  ASSERT_TRUE(saved.has_value()) << saved.error();
  EXPECT_EQ(read(path), GetParam().after);
  EXPECT_EQ(loaded(path), s);
}

const EditCase kEdits[] = {
    {"OneKeyOfACommentedFile",
     "# my settings\n"
     "\n"
     "[ai]  # the model server\n"
     "base_url = 'http://localhost:11434'   # literal quotes kept\n"
     "model    =   \"llama3\"  # old model\n"
     "source = \"local\"  # this machine\n"
     "temperature = 0.2\n"
     "\n"
     "# looks\n"
     "[appearance]\n"
     "theme = \"ember\"\n"
     "[unknown.table]\n"
     "x = [1,\n"
     "  2, # two\n"
     "]\n",
     [](Settings& s) { s.ai.model = "qwen"; },
     "# my settings\n"
     "\n"
     "[ai]  # the model server\n"
     "base_url = 'http://localhost:11434'   # literal quotes kept\n"
     "model    =   \"qwen\"  # old model\n"
     "source = \"local\"  # this machine\n"
     "temperature = 0.2\n"
     "\n"
     "# looks\n"
     "[appearance]\n"
     "theme = \"ember\"\n"
     "[unknown.table]\n"
     "x = [1,\n"
     "  2, # two\n"
     "]\n"},
    {"NewKeysGoToTheEndOfTheirTableInOrder",
     "[ai]\nbase_url = \"u\"\nmodel = \"\"\n# trailing comment\n\n[appearance]\ntheme = \"dark-blue\"\n",
     [](Settings& s) {
       s.ai.autonomy = Autonomy::Full;
       s.ai.api_protocol = ApiProtocol::Responses;
       s.ai.api_key_env = "KEY_VAR";
     },
     "[ai]\nbase_url = \"u\"\nmodel = \"\"\napi_protocol = \"responses\"\napi_key_env = \"KEY_VAR\"\n"
     "autonomy = \"full\"\n# trailing comment\n\n[appearance]\ntheme = \"dark-blue\"\n"},
    {"QuotaBackToDefaultDropsAnEmptyStorageTable",
     "[ai]\nbase_url = \"\"\nmodel = \"\"\n\n[storage]\ndownload_quota_mib = 4096\n\n[appearance]\ntheme = "
     "\"dark-blue\"\n",
     [](Settings& s) { s.storage.download_quota_mib = 2048; },
     "[ai]\nbase_url = \"\"\nmodel = \"\"\n\n\n[appearance]\ntheme = \"dark-blue\"\n"},
    {"StorageWithAnUnmanagedKeyStays",
     "[ai]\nbase_url = \"\"\nmodel = \"\"\n[appearance]\ntheme = \"dark-blue\"\n[storage]\nmine = "
     "1\ndownload_quota_mib = 4096\n",
     [](Settings& s) { s.storage.download_quota_mib = 2048; },
     "[ai]\nbase_url = \"\"\nmodel = \"\"\n[appearance]\ntheme = \"dark-blue\"\n[storage]\nmine = 1\n"},
    {"OverridesMakeTheirChildTable", "[ai]\nbase_url = \"\"\nmodel = \"\"\n[appearance]\ntheme = \"dark-blue\"\n",
     [](Settings& s) {
       s.storage.paths.luts = "/media/luts";
       s.storage.paths.proxies = "/fast/proxies";
     },
     "[ai]\nbase_url = \"\"\nmodel = \"\"\n[appearance]\ntheme = \"dark-blue\"\n\n[storage]\n\n[storage.paths]\n"
     "proxies = \"/fast/proxies\"\nluts = \"/media/luts\"\n"},
    {"ProvidersAndLegacyTables",
     "[ai]\nbase_url = \"\"\nmodel = \"\"\nuse_account = true\n[appearance]\ntheme = \"dark-blue\"\n"
     "[providers]\nnote = \"kept\"\n[providers.gone]\napi_key = \"old\"\n# about fal\n[providers.fal]\napi_key = "
     "\"k\"\n"
     "[account]\nbase_url = \"http://old\"\n",
     [](Settings& s) {
       s.providers.erase("gone");
       s.providers["fal"].api_key_env = "FAL_KEY";
       s.cloud_base_url.clear();
     },
     "[ai]\nbase_url = \"\"\nmodel = \"\"\n[appearance]\ntheme = \"dark-blue\"\n"
     "[providers]\nnote = \"kept\"\n# about fal\n[providers.fal]\napi_key = \"k\"\napi_key_env = \"FAL_KEY\"\n"},
    {"InlineTableBecomesASection", "ai = { model = \"m\" }  # inline\n[appearance]\ntheme = \"ember\"\n",
     [](Settings& s) { s.ai.model = "n"; },
     "[appearance]\ntheme = \"ember\"\n\n[ai]\nbase_url = \"\"\nmodel = \"n\"\n"},
    {"CrLfLinesStayCrLf", "[ai]\r\nbase_url = \"\"\r\nmodel = \"\"\r\n[appearance]\r\ntheme = \"ember\"\r\n",
     [](Settings& s) { s.cloud_base_url = "https://api.example"; },
     "[ai]\r\nbase_url = \"\"\r\nmodel = \"\"\r\n[appearance]\r\ntheme = \"ember\"\r\n\r\n[cloud]\r\n"
     "base_url = \"https://api.example\"\r\n"},
    {"EscapedStringsRoundTrip", "[appearance]\ntheme = \"dark-blue\"\n",
     [](Settings& s) { s.ai.api_key = "a\"b\\c\td\x01 é"; },
     "[appearance]\ntheme = \"dark-blue\"\n\n[ai]\nbase_url = \"\"\nmodel = \"\"\n"
     "api_key = \"a\\\"b\\\\c\\td\\u0001 é\"\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, SettingsSaveEdits, testing::ValuesIn(kEdits),
                         [](const auto& case_info) { return case_info.param.name; });

TEST(SettingsSave, UnchangedRecordLeavesTheFileByteIdentical) {
  TempDir dir;
  const std::string text =
      "# top\n[ai]\nbase_url = 'u'  # c\nmodel = \"\"\"m\"\"\"\nsource = \"custom\"\n[appearance]\ntheme = "
      "\"dark-blue\"\n"
      "[storage]\nroot = '/data'\n[storage.paths]\nluts = \"/l\"\n[providers.\"my provider\"]\napi_key = 'x'\n";
  const auto path = dir.write("config.toml", text);
  ::chmod(path.c_str(), 0640);
  ASSERT_TRUE(save(path, loaded(path)).has_value());
  EXPECT_EQ(read(path), text);
  EXPECT_EQ(mode_of(path), 0600U);
}

TEST(SettingsSave, LocalSourceSurvivesAReload) {
  TempDir dir;
  const auto path = dir / "config.toml";
  Settings s;
  s.ai.base_url = "http://localhost:11434";
  s.ai.model = "llama3";
  ASSERT_TRUE(save(path, s).has_value());
  EXPECT_EQ(loaded(path).ai.source, AiSource::Local);
}

struct RefusalCase {
  const char* name;
  const char* before;
  void (*edit)(Settings&);
  const char* error;  // "{}" stands for the path
};

class SettingsSaveRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(SettingsSaveRefusals, LeaveTheFileAlone) {
  TempDir dir;
  const auto path = dir.write("config.toml", GetParam().before);
  Settings s;
  GetParam().edit(s);
  auto r = save(path, s);
  ASSERT_FALSE(r.has_value());
  std::string expected = GetParam().error;
  if (auto at = expected.find("{}"); at != std::string::npos) expected.replace(at, 2, path.string());
  EXPECT_EQ(r.error(), expected);
  EXPECT_EQ(read(path), GetParam().before);
  EXPECT_EQ(entries_in(dir.path()), 1U);
}

const RefusalCase kRefusals[] = {
    {"Malformed", "[ai\nmodel = 1\n", [](Settings&) {}, "could not parse {}: the existing configuration is malformed"},
    {"RelativeRoot", "", [](Settings& s) { s.storage.root = "cache"; }, "storage.root must be an absolute path"},
    {"RelativeOverride", "", [](Settings& s) { s.storage.paths.lottie = "l"; },
     "storage.paths.lottie must be an absolute path"},
    {"NonUtf8Override", "", [](Settings& s) { s.storage.paths.luts = "/x\xff"; },
     "storage.paths.luts is not valid UTF-8 and cannot be written to TOML"},
    {"QuotaOutOfRange", "", [](Settings& s) { s.storage.download_quota_mib = 0; },
     "storage.download_quota_mib must be between 1 and 1048576 MiB"},
    {"DottedKeyTable", "ai.model = \"m\"\n", [](Settings&) {},
     "could not edit {}: table `ai` is written with dotted keys, which the editor cannot change safely"},
    {"DottedChildTable", "[storage]\npaths.luts = \"/l\"\n", [](Settings&) {},
     "could not edit {}: table `storage.paths` is written with dotted keys, which the editor cannot change safely"},
    {"KeyThatTomlCannotHold", "", [](Settings& s) { s.ai.api_key = "\xff"; },
     "could not validate generated configuration for {}"},
};

INSTANTIATE_TEST_SUITE_P(Table, SettingsSaveRefusals, testing::ValuesIn(kRefusals),
                         [](const auto& case_info) { return case_info.param.name; });

TEST(SettingsSave, SiblingNames) {
  auto a = unique_sibling_path("/home/u/.velmora/config.toml", "tmp");
  auto b = unique_sibling_path("config.toml", "backup");
  ASSERT_TRUE(a && b);
  const std::string pid = std::to_string(::getpid());
  EXPECT_TRUE(a->string().starts_with("/home/u/.velmora/.config.toml.velmora-tmp-" + pid + "-")) << a->string();
  EXPECT_TRUE(b->string().starts_with("./.config.toml.velmora-backup-" + pid + "-")) << b->string();
  const auto counter = [](const std::filesystem::path& p) {
    return std::stoull(p.string().substr(p.string().rfind('-') + 1));
  };
  EXPECT_EQ(counter(*b), counter(*a) + 1);
  EXPECT_EQ(unique_sibling_path("/", "tmp").error(), "configuration path / has no parent directory");
  EXPECT_EQ(unique_sibling_path("/a/..", "tmp").error(), "configuration path /a/.. has no file name");
}

TEST(SettingsSave, StaleTemporaryNamesAreSkipped) {
  TempDir dir;
  const auto path = dir / "config.toml";
  const auto probe = unique_sibling_path(path, "tmp");
  ASSERT_TRUE(probe.has_value());
  const std::string stem = probe->string().substr(0, probe->string().rfind('-') + 1);
  const auto n = std::stoull(probe->string().substr(stem.size()));
  for (auto k = n + 1; k <= n + 3; ++k)
    dir.write(std::filesystem::path(stem + std::to_string(k)).filename().string(), "stale");
  ASSERT_TRUE(save(path, Settings{}).has_value());
  EXPECT_EQ(loaded(path), Settings{});
  EXPECT_EQ(entries_in(dir.path()), 4U);  // the file and the three stale names
}

// The real file system with chosen steps failing.
class FailingFs : public core::PosixFileOps {
 public:
  std::set<std::size_t> failing_renames;  // by call number, from 0
  bool fail_write = false;
  bool fail_remove = false;
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> renames;

  std::expected<void, core::IoError> rename(const core::PathAt& from, const core::PathAt& to) override {
    renames.emplace_back(from.path, to.path);
    if (failing_renames.contains(renames.size() - 1)) {
      return std::unexpected(core::IoError::from_os(EBUSY));
    }
    return PosixFileOps::rename(from, to);
  }
  std::expected<std::size_t, core::IoError> write(core::FileHandle f, std::string_view bytes) override {
    if (fail_write) return std::unexpected(core::IoError::from_os(ENOSPC));
    return PosixFileOps::write(f, bytes);
  }
  std::expected<void, core::IoError> remove_file(const core::PathAt& p) override {
    if (fail_remove) return std::unexpected(core::IoError::from_os(EACCES));
    return PosixFileOps::remove_file(p);
  }
};

TEST(SettingsSave, BackupOnlyWhenTheRenameFails) {
  TempDir dir;
  const auto path = dir.write("config.toml", "[appearance]\ntheme = \"ember\"\n");
  Settings s = loaded(path);
  s.ai.model = "m";

  FailingFs once;
  once.failing_renames = {0};
  ASSERT_TRUE(save(once, path, s).has_value());
  EXPECT_EQ(loaded(path), s);
  ASSERT_EQ(once.renames.size(), 3U);  // refused, to the backup, the retry
  EXPECT_EQ(once.renames[1].first, path);
  EXPECT_NE(once.renames[1].second.filename().string().find(".config.toml.velmora-backup-"), std::string::npos);
  EXPECT_EQ(entries_in(dir.path()), 1U);

  FailingFs plain;
  ASSERT_TRUE(save(plain, path, s).has_value());
  EXPECT_EQ(plain.renames.size(), 1U);
}

TEST(SettingsSave, FailedInstallRestoresTheOriginal) {
  TempDir dir;
  const std::string before = "[appearance]\ntheme = \"ember\"\n";
  const auto path = dir.write("config.toml", before);
  Settings s = loaded(path);
  s.ai.model = "m";

  FailingFs fs;
  fs.failing_renames = {0, 2};
  auto r = save(fs, path, s);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "could not install the new configuration at " + path.string() +
                           " after backing up the existing file: Device or resource busy (os error 16); the "
                           "original configuration was restored");
  EXPECT_EQ(read(path), before);
  EXPECT_EQ(entries_in(dir.path()), 1U);

  FailingFs absent;
  absent.failing_renames = {0};
  const auto fresh = dir / "fresh.toml";
  r = save(absent, fresh, s);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "could not install configuration at " + fresh.string() +
                           " with an atomic rename: Device or resource busy (os error 16); the destination was "
                           "absent, so no existing configuration required recovery");
  EXPECT_EQ(entries_in(dir.path()), 1U);
}

TEST(SettingsSave, WriteFailureCleansTheTemporaryFile) {
  TempDir dir;
  const auto path = dir / "config.toml";
  FailingFs fs;
  fs.fail_write = true;
  auto r = save(fs, path, Settings{});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(),
            "could not write temporary configuration for " + path.string() + ": No space left on device (os error 28)");
  EXPECT_EQ(entries_in(dir.path()), 0U);

  fs.fail_remove = true;
  r = save(fs, path, Settings{});
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(
      r.error().find("; temporary-file cleanup also failed for " + dir.path().string() + "/.config.toml.velmora-tmp-"),
      std::string::npos)
      << r.error();
  EXPECT_TRUE(r.error().ends_with(": Permission denied (os error 13); the temporary file may remain")) << r.error();
}

}  // namespace
}  // namespace velmora::settings
