#pragma once
// Paragraph shaping (bidi, script and font itemisation, HarfBuzz), line
// breaking (ICU), wrapping and alignment into visual lines ("layout runs").

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "font_system.hpp"
#include "glyph_cache.hpp"
#include "velmora/text/style.hpp"

namespace velmora::text::detail {

struct Metrics {
  float font_size = 1.0F;
  float line_height = 1.0F;
};

enum class Align : std::uint8_t { Left, Center, Right };

struct Attrs {
  FontFamily family;
  int weight = 400;
  bool italic = false;
  float letter_spacing_em = 0.0F;
};

struct PhysicalGlyph {
  std::int32_t x = 0;
  std::int32_t y = 0;
  GlyphKey key;
};

struct LayoutGlyph {
  std::size_t start = 0;  // byte range of the glyph's cluster within its paragraph line
  std::size_t end = 0;
  float x = 0.0F;         // pen x within the buffer, alignment included
  float y = 0.0F;         // baseline y within the buffer, the glyph's rise applied
  float w = 0.0F;         // advance
  float x_offset = 0.0F;  // shaping offset from the pen
  FontRef font;
  std::uint32_t glyph_id = 0;
  float font_size = 0.0F;

  // Integer placement and cache key of the glyph moved by `offset` and scaled.
  [[nodiscard]] PhysicalGlyph physical(float offset_x, float offset_y, float scale) const;
};

struct LayoutRun {
  std::size_t line_i = 0;  // paragraph line index
  std::vector<LayoutGlyph> glyphs;
  float line_y = 0.0F;    // baseline
  float line_top = 0.0F;
  float line_w = 0.0F;    // width without trailing white space
  float line_height = 0.0F;
  bool rtl = false;
};

struct ParagraphGlyph {
  std::uint32_t glyph_id = 0;
  FontRef font;
  float advance = 0.0F;
  float x_offset = 0.0F;
  float y_offset = 0.0F;  // up
};

// One shaping cluster of a paragraph.
struct ParagraphCluster {
  std::size_t byte_start = 0;  // within the paragraph
  std::size_t byte_end = 0;
  std::uint8_t level = 0;      // bidi embedding level
  bool whitespace = false;     // hangs at the end of a line
  bool break_before = false;   // a line may start here
  float advance = 0.0F;        // glyph advances plus letter spacing
  float ascent = 0.0F;
  float descent = 0.0F;
  std::vector<ParagraphGlyph> glyphs;  // visual order
};

struct ShapedParagraph {
  std::vector<ParagraphCluster> clusters;  // logical order
  std::uint8_t base_level = 0;
};

class LayoutBuffer {
 public:
  LayoutBuffer(FontSystem& fonts, Metrics metrics);
  ~LayoutBuffer();
  LayoutBuffer(const LayoutBuffer&) = delete;
  LayoutBuffer& operator=(const LayoutBuffer&) = delete;

  void set_size(std::optional<float> width, std::optional<float> height);
  void set_text(std::string_view text, const Attrs& attrs, Align align);
  const std::vector<LayoutRun>& layout_runs();

 private:
  hb_font_t* hb_font(std::uint32_t face);
  void shape_paragraph(std::string_view para, ShapedParagraph& out);
  void relayout();

  FontSystem& fonts_;
  Metrics metrics_;
  std::optional<float> width_;
  Attrs attrs_;
  Align align_ = Align::Left;
  std::vector<ShapedParagraph> paragraphs_;
  std::vector<LayoutRun> runs_;
  bool dirty_ = true;
  std::unordered_map<std::uint32_t, hb_font_t*> hb_fonts_;
};

}  // namespace velmora::text::detail
