#pragma once
// The descriptive metadata of a template, as the save-template command
// carries it to the template writer: the models' own record.

#include "velmora/models/template.hpp"

namespace velmora::commands {
using models::TemplateCategory;
using models::TemplateMeta;
}  // namespace velmora::commands
