#include "layout.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>

#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include "unicode.hpp"

namespace velmora::text::detail {
namespace {

struct Binned {
  std::int32_t pos = 0;
  std::uint8_t bin = 0;
};

// Integer pixel and quarter-pixel bin of a position.
Binned bin_position(float pos) {
  if (!std::isfinite(pos)) {
    return {};
  }
  double fl = std::floor(static_cast<double>(pos));
  const double frac = static_cast<double>(pos) - fl;
  std::uint8_t bin = 0;
  if (frac < 0.125) {
    bin = 0;
  } else if (frac < 0.375) {
    bin = 1;
  } else if (frac < 0.625) {
    bin = 2;
  } else if (frac < 0.875) {
    bin = 3;
  } else {
    fl += 1.0;
  }
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  return {static_cast<std::int32_t>(std::clamp(fl, lo, hi)), bin};
}

// Spaces that hang past the end of a line instead of forcing a break.
bool hangs(char32_t cp) {
  if (cp == ' ' || cp == '\t') {
    return true;
  }
  if (cp == 0xA0 || cp == 0x2007 || cp == 0x202F) {
    return false;  // no-break spaces
  }
  return u_charType(static_cast<UChar32>(cp)) == U_SPACE_SEPARATOR;
}

// Code points that need no glyph of their own when choosing a font.
bool ignorable_for_coverage(char32_t cp) {
  return cp == 0x200C || cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF) ||
         (cp >= 0xE0020 && cp <= 0xE007F);
}

bool neutral_script(UScriptCode sc) { return sc == USCRIPT_COMMON || sc == USCRIPT_INHERITED || sc == USCRIPT_UNKNOWN; }

// Boundaries of a break iterator as code point indices, 0 and n included.
std::vector<std::uint32_t> boundaries(UBreakIteratorType type, const DecodedText& d) {
  const auto n = static_cast<std::uint32_t>(d.cps.size());
  std::vector<std::uint32_t> out{0};
  UErrorCode err = U_ZERO_ERROR;
  UBreakIterator* bi = ubrk_open(type, "", d.u16.data(), static_cast<int32_t>(d.u16.size()), &err);
  if (U_SUCCESS(err) && bi != nullptr) {
    for (int32_t b = ubrk_first(bi); b != UBRK_DONE; b = ubrk_next(bi)) {
      const std::uint32_t cp = d.cp_of_u16[static_cast<std::size_t>(b)];
      if (cp > out.back() && cp <= n) {
        out.push_back(cp);
      }
    }
  }
  if (bi != nullptr) {
    ubrk_close(bi);
  }
  if (out.back() != n) {
    out.push_back(n);
  }
  return out;
}

struct Item {
  std::uint32_t start = 0;  // code point range
  std::uint32_t end = 0;
  std::uint8_t level = 0;
  UScriptCode script = USCRIPT_COMMON;
  std::optional<FontRef> font;
};

}  // namespace

PhysicalGlyph LayoutGlyph::physical(float offset_x, float offset_y, float scale) const {
  const Binned bx = bin_position((x + x_offset) * scale + offset_x);
  const Binned by = bin_position(y * scale + offset_y);
  PhysicalGlyph g;
  g.x = bx.pos;
  g.y = by.pos;
  g.key.font = font;
  g.key.glyph_id = glyph_id;
  g.key.size_bits = std::bit_cast<std::uint32_t>(font_size * scale);
  g.key.bin_x = bx.bin;
  g.key.bin_y = by.bin;
  return g;
}

LayoutBuffer::LayoutBuffer(FontSystem& fonts, Metrics metrics) : fonts_(fonts), metrics_(metrics) {}

LayoutBuffer::~LayoutBuffer() {
  for (auto& [face, font] : hb_fonts_) {
    hb_font_destroy(font);
  }
}

void LayoutBuffer::set_size(std::optional<float> width, std::optional<float> /*height*/) {
  width_ = width;
  dirty_ = true;
}

hb_font_t* LayoutBuffer::hb_font(std::uint32_t face) {
  if (const auto it = hb_fonts_.find(face); it != hb_fonts_.end()) {
    return it->second;
  }
  hb_face_t* hb = fonts_.hb_face(face);
  if (hb == nullptr) {
    return nullptr;
  }
  hb_font_t* font = hb_font_create(hb);
  hb_ot_font_set_funcs(font);
  const auto scale = static_cast<int>(std::lround(static_cast<double>(metrics_.font_size) * 64.0));
  hb_font_set_scale(font, scale, scale);
  const unsigned instance = static_cast<unsigned>(fonts_.info(face).index) >> 16U;
  if (instance > 0) {
    hb_font_set_var_named_instance(font, instance - 1);
  }
  hb_fonts_.emplace(face, font);
  return font;
}

void LayoutBuffer::set_text(std::string_view text, const Attrs& attrs, Align align) {
  attrs_ = attrs;
  align_ = align;
  paragraphs_.clear();
  for (const auto& [a, b] : split_paragraphs(text)) {
    ShapedParagraph para;
    shape_paragraph(text.substr(a, b - a), para);
    paragraphs_.push_back(std::move(para));
  }
  dirty_ = true;
}

void LayoutBuffer::shape_paragraph(std::string_view para, ShapedParagraph& out) {
  const DecodedText d = decode_utf8(para);
  const auto n = static_cast<std::uint32_t>(d.cps.size());
  if (n == 0) {
    return;
  }
  const float fs = metrics_.font_size;

  // Bidi levels per code point.
  std::vector<std::uint8_t> levels(n, 0);
  {
    UErrorCode err = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_openSized(static_cast<int32_t>(d.u16.size()), 0, &err);
    if (U_SUCCESS(err) && bidi != nullptr) {
      ubidi_setPara(bidi, d.u16.data(), static_cast<int32_t>(d.u16.size()), UBIDI_DEFAULT_LTR, nullptr, &err);
      const UBiDiLevel* lv = U_SUCCESS(err) ? ubidi_getLevels(bidi, &err) : nullptr;
      if (U_SUCCESS(err) && lv != nullptr) {
        for (std::size_t u = d.u16.size(); u-- > 0;) {
          levels[d.cp_of_u16[u]] = lv[u];  // the first unit of a pair wins
        }
        out.base_level = ubidi_getParaLevel(bidi);
      }
    }
    if (bidi != nullptr) {
      ubidi_close(bidi);
    }
  }

  // Scripts, neutral characters taking their neighbour's.
  std::vector<UScriptCode> scripts(n, USCRIPT_COMMON);
  {
    UScriptCode last = USCRIPT_COMMON;
    std::size_t pending = 0;
    for (std::size_t i = 0; i < n; ++i) {
      UErrorCode err = U_ZERO_ERROR;
      UScriptCode sc = uscript_getScript(static_cast<UChar32>(d.cps[i]), &err);
      if (U_FAILURE(err)) {
        sc = USCRIPT_COMMON;
      }
      if (neutral_script(sc)) {
        scripts[i] = last;
      } else {
        if (neutral_script(last)) {
          for (std::size_t k = pending; k < i; ++k) {
            scripts[k] = sc;
          }
        }
        scripts[i] = sc;
        last = sc;
        pending = i + 1;
      }
    }
  }

  const std::vector<std::uint32_t> graphemes = boundaries(UBRK_CHARACTER, d);
  std::vector<bool> can_break(std::size_t{n} + 1, false);
  for (const std::uint32_t b : boundaries(UBRK_LINE, d)) {
    can_break[b] = true;
  }

  // Font per grapheme, then items of equal level, script and font.
  const std::vector<FontRef>& candidates = fonts_.candidates(attrs_.family, attrs_.weight >= 600, attrs_.italic);
  const auto covers = [&](const FontRef& f, std::uint32_t a, std::uint32_t b) {
    for (std::uint32_t i = a; i < b; ++i) {
      if (!ignorable_for_coverage(d.cps[i]) && !fonts_.has_char(f.face, d.cps[i])) {
        return false;
      }
    }
    return true;
  };
  std::vector<Item> items;
  std::optional<FontRef> prev;
  for (std::size_t g = 0; g + 1 < graphemes.size(); ++g) {
    const std::uint32_t a = graphemes[g];
    const std::uint32_t b = graphemes[g + 1];
    std::optional<FontRef> font;
    bool all_neutral = true;
    bool emoji_style = false;
    bool text_style = false;
    std::optional<char32_t> first;
    for (std::uint32_t i = a; i < b; ++i) {
      const char32_t cp = d.cps[i];
      UErrorCode err = U_ZERO_ERROR;
      if (!neutral_script(uscript_getScript(static_cast<UChar32>(cp), &err))) {
        all_neutral = false;
      }
      emoji_style = emoji_style || cp == 0xFE0F;
      text_style = text_style || cp == 0xFE0E;
      if (!first && !ignorable_for_coverage(cp)) {
        first = cp;
      }
    }
    if (first && !text_style && u_hasBinaryProperty(static_cast<UChar32>(*first), UCHAR_EMOJI_PRESENTATION) != 0) {
      emoji_style = true;
    }
    // Spaces and punctuation stay in the surrounding text's font (not an emoji font's).
    if (all_neutral && !emoji_style && prev && !fonts_.is_color(prev->face) && covers(*prev, a, b)) {
      font = prev;
    }
    if (!font && emoji_style) {
      for (const FontRef& f : candidates) {
        if (fonts_.is_color(f.face) && covers(f, a, b) && fonts_.ensure_loaded(f.face)) {
          font = f;
          break;
        }
      }
    }
    if (!font) {
      for (const FontRef& f : candidates) {
        if (covers(f, a, b) && fonts_.ensure_loaded(f.face)) {
          font = f;
          break;
        }
      }
    }
    if (!font && first) {
      for (const FontRef& f : candidates) {
        if (fonts_.has_char(f.face, *first) && fonts_.ensure_loaded(f.face)) {
          font = f;
          break;
        }
      }
    }
    if (!font) {
      font = prev;
    }
    if (!font) {
      for (const FontRef& f : candidates) {
        if (fonts_.ensure_loaded(f.face)) {
          font = f;  // its missing-glyph box shows what could not be drawn
          break;
        }
      }
    }
    prev = font;
    const std::uint8_t level = levels[a];
    const UScriptCode script = scripts[a];
    if (!items.empty() && items.back().level == level && items.back().script == script && items.back().font == font) {
      items.back().end = b;
    } else {
      items.push_back(Item{a, b, level, script, font});
    }
  }

  // HarfBuzz shaping of each item.
  std::vector<hb_codepoint_t> hb_cps(d.cps.begin(), d.cps.end());
  for (auto& cp : hb_cps) {
    if (cp == '\t') {
      cp = ' ';  // no font draws a tab; it spaces like a space
    }
  }
  const float spacing = attrs_.letter_spacing_em * fs;
  std::vector<hb_feature_t> features;
  if (spacing != 0.0F) {
    // Spaced-out letters read as separate letters: no optional ligatures.
    for (const char* tag : {"liga", "clig", "dlig", "hlig"}) {
      hb_feature_t f{};
      f.tag = hb_tag_from_string(tag, -1);
      f.value = 0;
      f.start = HB_FEATURE_GLOBAL_START;
      f.end = HB_FEATURE_GLOBAL_END;
      features.push_back(f);
    }
  }
  hb_buffer_t* buf = hb_buffer_create();
  for (const Item& item : items) {
    hb_font_t* font = item.font ? hb_font(item.font->face) : nullptr;
    const bool rtl = (item.level & 1U) != 0;
    std::vector<ParagraphCluster> clusters;
    float ascent = fs * 0.8F;
    float descent = fs * 0.2F;
    if (font != nullptr) {
      hb_font_extents_t ext{};
      hb_font_get_h_extents(font, &ext);
      ascent = static_cast<float>(ext.ascender) / 64.0F;
      descent = -static_cast<float>(ext.descender) / 64.0F;
      hb_buffer_clear_contents(buf);
      hb_buffer_add_codepoints(buf, hb_cps.data(), static_cast<int>(n), item.start,
                               static_cast<int>(item.end - item.start));
      hb_buffer_set_direction(buf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
      hb_buffer_set_script(buf, hb_script_from_string(uscript_getShortName(item.script), -1));
      hb_buffer_set_language(buf, hb_language_get_default());
      hb_buffer_set_cluster_level(buf, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_GRAPHEMES);
      unsigned flags = HB_BUFFER_FLAG_DEFAULT;
      if (item.start == 0) {
        flags |= HB_BUFFER_FLAG_BOT;
      }
      if (item.end == n) {
        flags |= HB_BUFFER_FLAG_EOT;
      }
      hb_buffer_set_flags(buf, static_cast<hb_buffer_flags_t>(flags));
      hb_shape(font, buf, features.data(), static_cast<unsigned>(features.size()));
      unsigned count = 0;
      const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buf, &count);
      const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
      const float bolden = item.font->embolden ? fs / 24.0F : 0.0F;
      // Groups of glyphs with one cluster value, in visual order.
      std::vector<std::pair<std::uint32_t, std::vector<ParagraphGlyph>>> groups;
      for (unsigned i = 0; i < count; ++i) {
        ParagraphGlyph g;
        g.glyph_id = infos[i].codepoint;
        g.font = *item.font;
        g.advance = static_cast<float>(pos[i].x_advance) / 64.0F;
        if (g.advance != 0.0F) {
          g.advance += bolden;
        }
        g.x_offset = static_cast<float>(pos[i].x_offset) / 64.0F;
        g.y_offset = static_cast<float>(pos[i].y_offset) / 64.0F;
        if (groups.empty() || groups.back().first != infos[i].cluster) {
          groups.emplace_back(infos[i].cluster, std::vector<ParagraphGlyph>{});
        }
        groups.back().second.push_back(g);
      }
      if (rtl) {
        std::reverse(groups.begin(), groups.end());
      }
      for (std::size_t k = 0; k < groups.size(); ++k) {
        ParagraphCluster c;
        const std::uint32_t cp_start = k == 0 ? item.start : groups[k].first;
        std::uint32_t cp_end = k + 1 < groups.size() ? groups[k + 1].first : item.end;
        cp_end = std::clamp(cp_end, cp_start, item.end);
        c.byte_start = d.byte_of[cp_start];
        c.byte_end = d.byte_of[cp_end];
        c.glyphs = std::move(groups[k].second);
        clusters.push_back(std::move(c));
      }
    }
    for (ParagraphCluster& c : clusters) {
      c.level = item.level;
      c.ascent = ascent;
      c.descent = descent;
      c.advance = spacing;
      for (const ParagraphGlyph& g : c.glyphs) {
        c.advance += g.advance;
      }
      out.clusters.push_back(std::move(c));
    }
  }
  hb_buffer_destroy(buf);

  // Per cluster: white space and break opportunities, through byte offsets.
  std::size_t cp = 0;
  for (std::size_t k = 0; k < out.clusters.size(); ++k) {
    ParagraphCluster& c = out.clusters[k];
    while (cp < n && d.byte_of[cp] < c.byte_start) {
      ++cp;
    }
    c.break_before = k > 0 && can_break[cp];
    bool ws = true;
    std::size_t i = cp;
    for (; i < n && d.byte_of[i] < c.byte_end; ++i) {
      ws = ws && hangs(d.cps[i]);
    }
    c.whitespace = ws && i > cp;
  }
}

namespace {

// Greedy wrapping at line-break opportunities, breaking inside a word only
// when the word alone is wider than the line; white space hangs.
std::vector<std::pair<std::size_t, std::size_t>> wrap_lines(const std::vector<ParagraphCluster>& cs,
                                                            std::optional<float> width) {
  const std::size_t n = cs.size();
  if (!width || n == 0) {
    return {{0, n}};
  }
  const float w = *width;
  std::vector<std::pair<std::size_t, std::size_t>> lines;
  std::size_t line_start = 0;
  float line_w = 0.0F;
  std::size_t i = 0;
  while (i < n) {
    std::size_t j = i + 1;
    while (j < n && !cs[j].break_before) {
      ++j;
    }
    std::size_t vis_end = j;
    while (vis_end > i && cs[vis_end - 1].whitespace) {
      --vis_end;
    }
    float word_vis = 0.0F;
    float word_full = 0.0F;
    for (std::size_t k = i; k < j; ++k) {
      word_full += cs[k].advance;
      if (k < vis_end) {
        word_vis = word_full;
      }
    }
    if (line_start < i && line_w + word_vis > w) {
      lines.emplace_back(line_start, i);
      line_start = i;
      line_w = 0.0F;
    }
    if (line_start == i && word_vis > w) {
      for (std::size_t k = i; k < j; ++k) {
        if (k > line_start && !cs[k].whitespace && line_w + cs[k].advance > w) {
          lines.emplace_back(line_start, k);
          line_start = k;
          line_w = 0.0F;
        }
        line_w += cs[k].advance;
      }
    } else {
      line_w += word_full;
    }
    i = j;
  }
  lines.emplace_back(line_start, n);
  return lines;
}

}  // namespace

void LayoutBuffer::relayout() {
  runs_.clear();
  const float fs = metrics_.font_size;
  const float lh = metrics_.line_height;
  float empty_ascent = fs * 0.8F;
  float empty_descent = fs * 0.2F;
  for (const FontRef& f : fonts_.candidates(attrs_.family, attrs_.weight >= 600, attrs_.italic)) {
    if (hb_font_t* font = hb_font(f.face)) {
      hb_font_extents_t ext{};
      hb_font_get_h_extents(font, &ext);
      empty_ascent = static_cast<float>(ext.ascender) / 64.0F;
      empty_descent = -static_cast<float>(ext.descender) / 64.0F;
      break;
    }
  }
  const std::optional<float> width = (width_ && std::isfinite(*width_)) ? width_ : std::optional<float>{};
  std::size_t run_index = 0;
  for (std::size_t p = 0; p < paragraphs_.size(); ++p) {
    const ShapedParagraph& para = paragraphs_[p];
    const auto& cs = para.clusters;
    for (const auto& [a, b] : wrap_lines(cs, width)) {
      LayoutRun run;
      run.line_i = p;
      run.line_height = lh;
      run.rtl = (para.base_level & 1U) != 0;
      std::size_t vis_end = b;
      while (vis_end > a && cs[vis_end - 1].whitespace) {
        --vis_end;
      }
      float ascent = 0.0F;
      float descent = 0.0F;
      for (std::size_t k = a; k < b; ++k) {
        run.line_w += k < vis_end ? cs[k].advance : 0.0F;
        ascent = std::max(ascent, cs[k].ascent);
        descent = std::max(descent, cs[k].descent);
      }
      if (a == b) {
        ascent = empty_ascent;
        descent = empty_descent;
      }
      run.line_top = static_cast<float>(run_index) * lh;
      run.line_y = run.line_top + (lh - (ascent + descent)) / 2.0F + ascent;

      // Visual order: reverse runs of higher levels, trailing white space at the base level.
      std::vector<std::size_t> order(b - a);
      std::iota(order.begin(), order.end(), a);
      std::vector<std::uint8_t> lv(b - a);
      std::uint8_t max_level = 0;
      std::uint8_t min_odd = 255;
      for (std::size_t k = a; k < b; ++k) {
        const std::uint8_t l = k >= vis_end ? para.base_level : cs[k].level;
        lv[k - a] = l;
        max_level = std::max(max_level, l);
        if ((l & 1U) != 0) {
          min_odd = std::min(min_odd, l);
        }
      }
      for (int level = max_level; level >= static_cast<int>(min_odd) && level > 0; --level) {
        std::size_t i = 0;
        while (i < order.size()) {
          if (lv[i] >= level) {
            std::size_t j = i;
            while (j < order.size() && lv[j] >= level) {
              ++j;
            }
            std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i),
                         order.begin() + static_cast<std::ptrdiff_t>(j));
            std::reverse(lv.begin() + static_cast<std::ptrdiff_t>(i), lv.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
          } else {
            ++i;
          }
        }
      }

      float offset = 0.0F;
      if (width) {
        if (align_ == Align::Center) {
          offset = (*width - run.line_w) / 2.0F;
        } else if (align_ == Align::Right) {
          offset = *width - run.line_w;
        }
      }
      // Hanging white space that lands visually before the text (right-to-left lines).
      for (const std::size_t k : order) {
        if (k < vis_end) {
          break;
        }
        offset -= cs[k].advance;
      }
      float pen = offset;
      for (const std::size_t k : order) {
        const ParagraphCluster& c = cs[k];
        float gx = pen;
        for (const ParagraphGlyph& pg : c.glyphs) {
          LayoutGlyph g;
          g.start = c.byte_start;
          g.end = c.byte_end;
          g.x = gx;
          g.y = run.line_y - pg.y_offset;
          g.w = pg.advance;
          g.x_offset = pg.x_offset;
          g.font = pg.font;
          g.glyph_id = pg.glyph_id;
          g.font_size = fs;
          run.glyphs.push_back(g);
          gx += pg.advance;
        }
        pen += c.advance;
      }
      runs_.push_back(std::move(run));
      ++run_index;
    }
  }
}

const std::vector<LayoutRun>& LayoutBuffer::layout_runs() {
  if (dirty_) {
    relayout();
    dirty_ = false;
  }
  return runs_;
}

}  // namespace velmora::text::detail
