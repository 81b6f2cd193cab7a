#include "velmora/core/video_frame.hpp"

#include <fmt/format.h>

#include <array>

namespace velmora::core {

namespace {

struct PlaneNeed {
  std::uint64_t row_bytes;
  std::uint64_t rows;
};

FramePlane filled_plane(std::uint32_t stride, std::uint32_t rows, std::uint8_t value) {
  FramePlane plane;
  plane.bytes.assign(std::size_t{stride} * rows, value);
  plane.stride = stride;
  plane.rows = rows;
  return plane;
}

std::uint32_t half_up(std::uint32_t v) { return v / 2 + v % 2; }

}  // namespace

VideoFrame VideoFrame::nv12(core::RationalTime pts, std::uint32_t width, std::uint32_t height, std::uint8_t y,
                            std::uint8_t cb, std::uint8_t cr) {
  VideoFrame frame;
  frame.pts = pts;
  frame.coded_width = width;
  frame.coded_height = height;
  frame.visible = VisibleRect{0, 0, width, height};
  frame.format = core::PixelFormat::Nv12;
  std::vector<FramePlane> planes;
  planes.push_back(filled_plane(width, height, y));
  FramePlane chroma = filled_plane(half_up(width) * 2, half_up(height), cb);
  for (std::size_t i = 1; i < chroma.bytes.size(); i += 2) chroma.bytes[i] = cr;
  planes.push_back(std::move(chroma));
  frame.storage = std::move(planes);
  return frame;
}

VideoFrame VideoFrame::i420(core::RationalTime pts, std::uint32_t width, std::uint32_t height, std::uint8_t y,
                            std::uint8_t cb, std::uint8_t cr) {
  VideoFrame frame;
  frame.pts = pts;
  frame.coded_width = width;
  frame.coded_height = height;
  frame.visible = VisibleRect{0, 0, width, height};
  frame.format = core::PixelFormat::Yuv420p;
  std::vector<FramePlane> planes;
  planes.push_back(filled_plane(width, height, y));
  planes.push_back(filled_plane(half_up(width), half_up(height), cb));
  planes.push_back(filled_plane(half_up(width), half_up(height), cr));
  frame.storage = std::move(planes);
  return frame;
}

std::optional<std::string> VideoFrame::layout_problem() const {
  if (coded_width == 0 || coded_height == 0)
    return fmt::format("frame has an empty coded size {}x{}", coded_width, coded_height);
  if (visible.width == 0 || visible.height == 0 || std::uint64_t{visible.x} + visible.width > coded_width ||
      std::uint64_t{visible.y} + visible.height > coded_height) {
    return fmt::format("visible rectangle {}x{} at ({}, {}) does not fit the coded size {}x{}", visible.width,
                       visible.height, visible.x, visible.y, coded_width, coded_height);
  }
  if (orientation > 3) return fmt::format("orientation {} is not 0..3", orientation);
  const auto* planes = std::get_if<std::vector<FramePlane>>(&storage);
  if (planes == nullptr) return std::nullopt;

  const std::uint64_t w = coded_width;
  const std::uint64_t h = coded_height;
  const std::uint64_t cw = half_up(coded_width);
  const std::uint64_t ch = half_up(coded_height);
  std::vector<PlaneNeed> needs;
  switch (format) {
    case core::PixelFormat::Nv12: needs = {{w, h}, {cw * 2, ch}}; break;
    case core::PixelFormat::P010: needs = {{w * 2, h}, {cw * 4, ch}}; break;
    case core::PixelFormat::Yuv420p: needs = {{w, h}, {cw, ch}, {cw, ch}}; break;
    case core::PixelFormat::Rgba8:
    case core::PixelFormat::Bgra8: needs = {{w * 4, h}}; break;
  }
  if (planes->size() != needs.size()) {
    return fmt::format("{} frame has {} planes, expected {}", core::debug_name(format), planes->size(), needs.size());
  }
  for (std::size_t i = 0; i < needs.size(); ++i) {
    const FramePlane& p = (*planes)[i];
    if (p.stride < needs[i].row_bytes || p.rows < needs[i].rows ||
        p.bytes.size() < std::uint64_t{p.stride} * needs[i].rows) {
      return fmt::format(
          "plane {} of a {}x{} {} frame holds {} bytes in {} rows of stride {}, needs {} rows of {} bytes", i,
          coded_width, coded_height, core::debug_name(format), p.bytes.size(), p.rows, p.stride, needs[i].rows,
          needs[i].row_bytes);
    }
  }
  return std::nullopt;
}

}  // namespace velmora::core
