#pragma once
// One handler per command variant. The dispatcher picks the handler by the
// variant's type; each edit family defines its handlers in its own file.

#include <expected>

#include "action/dispatch.hpp"
#include "velmora/commands/command.hpp"
#include "velmora/commands/outcome.hpp"
#include "velmora/engine/action.hpp"
#include "velmora/engine/error.hpp"

namespace velmora::engine::handlers {

using commands::EditCommand;
using commands::ProjectCommand;

struct Handled {
  commands::EditOutcome outcome;
  ActionPtr inverse;
};
using HandlerResult = std::expected<Handled, EngineError>;
using ProjectResult = std::expected<Dispatched, EngineError>;

// Declared from the command lists, so a command added there without its
// handler (or, when refused, its refusal, kept in dispatch.cpp) fails to link.
#define VELMORA_EDIT_HANDLER_Handled(Name) HandlerResult handle(EditCommand::Name&& command, EditContext& context);
#define VELMORA_EDIT_HANDLER_Structural(Name) VELMORA_EDIT_HANDLER_Handled(Name)
#define VELMORA_EDIT_HANDLER_Refused(Name) EngineError refuse(const EditCommand::Name& command);
#define VELMORA_EDIT_COMMAND(Name, How) VELMORA_EDIT_HANDLER_##How(Name)
#include "velmora/commands/edit_commands.def"
#undef VELMORA_EDIT_COMMAND
#undef VELMORA_EDIT_HANDLER_Refused
#undef VELMORA_EDIT_HANDLER_Structural
#undef VELMORA_EDIT_HANDLER_Handled

#define VELMORA_PROJECT_HANDLER_Handled(Name) \
  ProjectResult handle(ProjectCommand::Name&& command, EditContext& context);
#define VELMORA_PROJECT_HANDLER_Refused(Name) EngineError refuse(const ProjectCommand::Name& command);
#define VELMORA_PROJECT_COMMAND(Name, How) VELMORA_PROJECT_HANDLER_##How(Name)
#include "velmora/commands/project_commands.def"
#undef VELMORA_PROJECT_COMMAND
#undef VELMORA_PROJECT_HANDLER_Refused
#undef VELMORA_PROJECT_HANDLER_Handled

}  // namespace velmora::engine::handlers
