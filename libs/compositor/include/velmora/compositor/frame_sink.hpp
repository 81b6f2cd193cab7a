#pragma once
// The frame sinks under the compositor's names; they live in core so that
// the engine's renderer interface can take one without the GPU layer.

#include "velmora/core/frame_sink.hpp"

namespace velmora::compositor {

using core::FrameSink;
using core::ImageSink;

}  // namespace velmora::compositor
