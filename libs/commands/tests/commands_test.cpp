#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "velmora/commands/command.hpp"
#include "velmora/commands/outcome.hpp"

namespace velmora::commands {
namespace {

using models::ClipId;
using models::MarkerId;
using models::MediaId;
using models::TrackId;

// The variant numbers are part of the commands' contract with their builders.
TEST(EditCommand, VariantsAreNumberedInDeclarationOrder) {
  const std::vector<std::pair<EditCommand, std::size_t>> cases = {
      {EditCommand::AddTrack{}, 0},          {EditCommand::AddClip{}, 1},
      {EditCommand::SetClipTransform{}, 10}, {EditCommand::SetClipAudio{}, 19},
      {EditCommand::SetEffectParam{}, 35},   {EditCommand::SplitClip{}, 39},
      {EditCommand::RemoveTrack{}, 43},      {EditCommand::SetTrackDuckSource{}, 49},
      {EditCommand::RippleInsert{}, 52},     {EditCommand::DuckAudio{}, 55},
      {EditCommand::AddMarker{}, 58},        {EditCommand::SetCanvas{}, 62},
      {EditCommand::ShiftClipsBy{}, 63},
  };
  for (const auto& [command, number] : cases) EXPECT_EQ(command.index(), number) << command.name();
  EXPECT_EQ(EditCommand::kVariantCount, 64U);
}

TEST(EditCommand, NamesFollowTheVariants) {
  EXPECT_EQ(EditCommand(EditCommand::SetClipPitch{}).name(), "SetClipPitch");
  EXPECT_EQ(EditCommand(EditCommand::SetCanvas{}).name(), "SetCanvas");
  EXPECT_EQ(EditCommand::variant_name(0), "AddTrack");
  EXPECT_EQ(EditCommand::variant_name(64), "?");
  EXPECT_EQ(ProjectCommand(ProjectCommand::Export{}).name(), "Export");
  EXPECT_EQ(ProjectCommand(ProjectCommand::ApplyTemplate{}).index(), 8U);
  EXPECT_EQ(ProjectCommand::kVariantCount, 9U);
}

TEST(Command, BuildsFromEitherKind) {
  const Command edit = EditCommand::SetProjectName{"film"};
  EXPECT_EQ(edit.project(), nullptr);
  const EditCommand* as_edit = edit.edit();
  ASSERT_NE(as_edit, nullptr);
  const auto* rename = as_edit->get_if<EditCommand::SetProjectName>();
  ASSERT_NE(rename, nullptr);
  EXPECT_EQ(rename->name, "film");

  const Command project = ProjectCommand::Relink{MediaId(3), "/media/a.mov"};
  EXPECT_EQ(project.edit(), nullptr);
  const ProjectCommand* as_project = project.project();
  ASSERT_NE(as_project, nullptr);
  const auto* relink = as_project->get_if<ProjectCommand::Relink>();
  ASSERT_NE(relink, nullptr);
  EXPECT_EQ(relink->media, MediaId(3));
}

TEST(Outcome, DebugFormsNameTheVariantAndItsFields) {
  const std::vector<std::pair<ApplyOutcome, std::string>> cases = {
      {ApplyOutcome::Imported{MediaId(3)}, "Imported { media: MediaId(3) }"},
      {ApplyOutcome::RemovedMedia{MediaId(4)}, "RemovedMedia { media: MediaId(4) }"},
      {ApplyOutcome::Saved{}, "Saved"},
      {ApplyOutcome::Opened{}, "Opened"},
      {ApplyOutcome::Loaded{}, "Loaded"},
      {ApplyOutcome::Relinked{MediaId(5)}, "Relinked { media: MediaId(5) }"},
      {ApplyOutcome::Exported{240, true}, "Exported { frames: 240, audio: true }"},
      {ApplyOutcome::Exported{0, false}, "Exported { frames: 0, audio: false }"},
      {ApplyOutcome::SavedTemplate{}, "SavedTemplate"},
      {ApplyOutcome::AppliedTemplate{}, "AppliedTemplate"},
      {EditOutcome::Created{ClipId(5)}, "Edited(Created(ClipId(5)))"},
      {EditOutcome::CreatedTrack{TrackId(2)}, "Edited(CreatedTrack(TrackId(2)))"},
      {EditOutcome::Updated{ClipId(6)}, "Edited(Updated(ClipId(6)))"},
      {EditOutcome::Removed{ClipId(7)}, "Edited(Removed(ClipId(7)))"},
      {EditOutcome::RemovedTrack{TrackId(8)}, "Edited(RemovedTrack(TrackId(8)))"},
      {EditOutcome::ShiftedTrack{TrackId(9)}, "Edited(ShiftedTrack(TrackId(9)))"},
      {EditOutcome::UpdatedTrack{TrackId(10)}, "Edited(UpdatedTrack(TrackId(10)))"},
      {EditOutcome::CreatedMarker{MarkerId(11)}, "Edited(CreatedMarker(MarkerId(11)))"},
      {EditOutcome::UpdatedMarker{MarkerId(12)}, "Edited(UpdatedMarker(MarkerId(12)))"},
      {EditOutcome::RemovedMarker{MarkerId(13)}, "Edited(RemovedMarker(MarkerId(13)))"},
      {EditOutcome::UpdatedCanvas{}, "Edited(UpdatedCanvas)"},
      {EditOutcome::UpdatedProject{}, "Edited(UpdatedProject)"},
  };
  for (const auto& [outcome, text] : cases) EXPECT_EQ(outcome.debug(), text);
}

TEST(Outcome, EditedGivesTheEditOutcome) {
  const ApplyOutcome edited = EditOutcome::Removed{ClipId(2)};
  const EditOutcome* inner = edited.edited();
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(*inner, EditOutcome(EditOutcome::Removed{ClipId(2)}));
  EXPECT_NE(*inner, EditOutcome(EditOutcome::Updated{ClipId(2)}));
  EXPECT_EQ(ApplyOutcome(ApplyOutcome::Saved{}).edited(), nullptr);
}

}  // namespace
}  // namespace velmora::commands
