#pragma once
// Decoded video pictures are a core value type; the decoder hands them out.

#include "velmora/core/video_frame.hpp"

namespace velmora::decoder {
using core::ColorMatrix;
using core::FramePlane;
using core::GpuSurfaceHandle;
using core::VideoFrame;
using core::VisibleRect;
}  // namespace velmora::decoder
