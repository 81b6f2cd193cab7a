#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "velmora/core/log.hpp"
#include "velmora/models/template.hpp"
#include "worker/project.hpp"
#include "worker_fixture.hpp"

namespace velmora::worker {
namespace {
namespace fs = std::filesystem;
using testing::Harness;
using testing::TempDirFile;

std::string slurp(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

template <class T, class Make>
RpcResult<T> call(Harness& h, Make make) {
  auto [tx, rx] = core::bounded<RpcResult<T>>(1);
  h.send(make(std::move(tx), std::make_shared<ClaimState>()));
  h.settle();
  auto got = rx.try_recv();
  if (!got) return std::unexpected(std::string("no reply"));
  return std::move(*got);
}

TEST(Sessions, NewProjectIsUnboundAndMakesNoDraft) {
  // Moving off a project that is being deleted must not leave an empty draft
  // behind; a project that is kept is saved to its draft by the caller.
  Harness h;
  TempDirFile file("velmora-before-new");
  ASSERT_TRUE(h.engine().apply(commands::ProjectCommand::Save{file.path()}));
  auto reply = call<NewProjectRpcResult>(h, [](auto tx, auto claim) {
    return msg::NewProjectRpc{std::move(tx), claim};
  });
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(reply->name, "untitled");
  EXPECT_TRUE(reply->unbound);
  EXPECT_FALSE(reply->path.has_value());
  EXPECT_FALSE(h.engine().project_path().has_value());
  EXPECT_TRUE(h.drafts->created.empty());
  EXPECT_EQ(h.ui->epochs, 1);
  EXPECT_FALSE(h.engine().has_unsaved_changes());
  EXPECT_EQ(h.renderer->frames.size(), 1U);  // render-after
}

TEST(Sessions, SavingWithoutABoundPathFailsAndAnExplicitPathRebinds) {
  Harness h;
  auto unbound = call<SaveProjectRpcResult>(h, [](auto tx, auto c) {
    return msg::SaveRpc{std::nullopt, std::move(tx), c};
  });
  EXPECT_EQ(unbound.error(), "save project failed: no current project path is bound");
  TempDirFile file("velmora-save");
  auto saved = call<SaveProjectRpcResult>(h, [&](auto tx, auto c) {
    return msg::SaveRpc{file.path(), std::move(tx), c};
  });
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(saved->path, file.path());
  EXPECT_FALSE(saved->dirty);
  h.send(msg::SetAgentRules{"later"});
  h.send(msg::Save{std::nullopt});
  h.settle();
  EXPECT_NE(slurp(file.path()).find("later"), std::string::npos);
  EXPECT_FALSE(h.ui->projections.back().project_dirty);
  EXPECT_EQ(h.ui->projections.back().file_stem, "project");
}

TEST(Sessions, FailedOpenKeepsTheProjectAndTellsEachAudienceItsText) {
  Harness h;
  TempDirFile missing("velmora-open", "nowhere.velmora");
  h.send(msg::SetAgentRules{"keep me"});
  h.send(msg::Open{missing.path()});
  h.settle();
  ASSERT_EQ(h.ui->errors.size(), 1U);
  EXPECT_EQ(h.ui->errors[0].rfind("Couldn't open " + missing.path().string() + ": ", 0), 0U);
  EXPECT_EQ(h.engine().project().metadata.agent_rules, "keep me");
  EXPECT_EQ(h.ui->epochs, 0);
  auto rpc = call<OpenProjectRpcResult>(h, [&](auto tx, auto c) {
    return msg::OpenRpc{missing.path(), std::move(tx), c};
  });
  ASSERT_FALSE(rpc);
  EXPECT_EQ(rpc.error().rfind("open project failed for " + missing.path().string() + ": ", 0), 0U);
  EXPECT_EQ(h.ui->errors.size(), 1U);
}

TEST(Sessions, ReplacingADirtyBoundSessionSavesItFirst) {
  Harness h;
  TempDirFile first("velmora-first");
  TempDirFile second("velmora-second");
  ASSERT_TRUE(h.engine().apply(commands::ProjectCommand::Save{second.path()}));
  ASSERT_TRUE(h.engine().apply(commands::ProjectCommand::Save{first.path()}));
  h.send(msg::SetAgentRules{"unsaved edit"});
  h.send(msg::Open{second.path()});
  h.settle();
  EXPECT_EQ(h.engine().project_path(), second.path());
  EXPECT_NE(slurp(first.path()).find("unsaved edit"), std::string::npos);
}

TEST(Sessions, ReplacementIsRefusedWhenThePendingSaveFails) {
  Harness h;
  TempDirFile dir("velmora-refuse");
  const fs::path bound = dir.dir() / "gone" / "project.velmora";
  fs::create_directories(bound.parent_path());
  ASSERT_TRUE(h.engine().apply(commands::ProjectCommand::Save{bound}));
  h.send(msg::SetAgentRules{"pending"});
  h.settle();
  fs::remove_all(bound.parent_path());
  testing::write_file(bound.parent_path());  // a file where the folder was: saving fails
  for (int form = 0; form < 3; ++form) {
    if (form == 0) h.send(msg::NewProject{});
    if (form == 1) h.send(msg::Open{dir.path()});
    if (form == 2) h.send(msg::ApplyTemplate{dir.path(), {}});
    h.settle();
    EXPECT_EQ(h.engine().project().metadata.agent_rules, "pending") << form;
    EXPECT_EQ(h.engine().project_path(), bound) << form;
  }
  EXPECT_EQ(h.ui->epochs, 0);
  ASSERT_FALSE(h.ui->errors.empty());
  EXPECT_NE(h.ui->errors.back().find("so the project was not replaced"), std::string::npos);
}

class Templates : public ::testing::Test {
 protected:
  fs::path make_template() {
    auto made = engine::Engine::create(
        10, std::make_unique<testing::FakeRenderer>(std::make_shared<testing::FakeRendererState>()));
    EXPECT_TRUE(made);
    EXPECT_TRUE(made->new_session());
    models::TemplateMeta meta;
    meta.name = "Trip";
    const fs::path path = dir_.path() / "trip.velmorat";
    EXPECT_TRUE(made->apply(commands::ProjectCommand::SaveTemplate{path, meta}));
    return path;
  }
  test_support::TempDir dir_{"velmora-template"};
};

TEST_F(Templates, AppliedTemplateIsSavedIntoANewDraft) {
  Harness h;
  const fs::path tpl = make_template();
  auto reply = call<ApplyTemplateRpcResult>(h, [&](auto tx, auto c) {
    return msg::ApplyTemplateRpc{tpl, {}, std::move(tx), c};
  });
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(reply->path, h.drafts->created.at(0) / "project.velmora");
  EXPECT_EQ(h.engine().project_path(), reply->path);
  EXPECT_EQ(h.ui->epochs, 1);
}

TEST_F(Templates, FailedDraftSaveRemovesTheDraftButKeepsTheProjectOnScreen) {
  Harness h;
  const fs::path tpl = make_template();
  h.drafts->unwritable = true;
  auto reply = call<ApplyTemplateRpcResult>(h, [&](auto tx, auto c) {
    return msg::ApplyTemplateRpc{tpl, {}, std::move(tx), c};
  });
  ASSERT_FALSE(reply);
  EXPECT_NE(reply.error().find("current engine binding: <unbound>"), std::string::npos) << reply.error();
  ASSERT_EQ(h.drafts->removed.size(), 1U);
  EXPECT_FALSE(fs::exists(h.drafts->created.at(0)));
  EXPECT_EQ(h.ui->epochs, 1);  // the template replaced the session all the same
  EXPECT_TRUE(h.ui->errors.empty());
}

TEST_F(Templates, DraftCreationFailureIsShownToTheUser) {
  Harness h;
  const fs::path tpl = make_template();
  h.drafts->fail_create = true;
  h.send(msg::ApplyTemplate{tpl, {}});
  h.settle();
  ASSERT_EQ(h.ui->errors.size(), 1U);
  EXPECT_EQ(h.ui->errors[0], "The template was applied but a project draft couldn't be created: permission denied");
  EXPECT_FALSE(h.engine().project_path());
}

}  // namespace
}  // namespace velmora::worker
