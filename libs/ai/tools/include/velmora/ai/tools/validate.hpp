#pragma once
// Checks one decoded edit-tool call against a project and lowers it to one
// engine command with complete values, or refuses it with a sentence for the
// model. Reads the project only; depends on nothing else (no clock, no
// settings, no files), so the same call gives the same answer on the sandbox
// and, after id remapping, on the live project.

#include "velmora/ai/tools/rejection.hpp"
#include "velmora/ai/tools/wire_command.hpp"
#include "velmora/commands/command.hpp"
#include "velmora/models/project.hpp"

namespace velmora::ai::validation {

Checked<commands::EditCommand> validate(const wire::WireCommand& command, const models::Project& project);

}  // namespace velmora::ai::validation
