#pragma once
// The renderer's error under its own names. It is defined in the model
// library so that the engine can report it without depending on rendering.

#include "velmora/core/io_error.hpp"
#include "velmora/models/render_error.hpp"

namespace velmora::render {

using core::io_error_kind_name;
using core::io_error_kind_of;
using core::IoError;
using core::IoErrorKind;

using models::HasMessage;
using models::RenderError;
namespace render_error = models::render_error;

}  // namespace velmora::render
