#include "velmora/commands/command.hpp"

#include <array>

namespace velmora::commands {

namespace {

constexpr std::array<std::string_view, EditCommand::kVariantCount> kEditNames{
#define VELMORA_EDIT_COMMAND(Name, How) #Name,
#include "velmora/commands/edit_commands.def"
#undef VELMORA_EDIT_COMMAND
};

constexpr std::array<std::string_view, ProjectCommand::kVariantCount> kProjectNames{
#define VELMORA_PROJECT_COMMAND(Name, How) #Name,
#include "velmora/commands/project_commands.def"
#undef VELMORA_PROJECT_COMMAND
};

}  // namespace

std::string_view EditCommand::variant_name(std::size_t index) {
  return index < kEditNames.size() ? kEditNames[index] : std::string_view("?");
}

std::string_view ProjectCommand::variant_name(std::size_t index) {
  return index < kProjectNames.size() ? kProjectNames[index] : std::string_view("?");
}

}  // namespace velmora::commands
