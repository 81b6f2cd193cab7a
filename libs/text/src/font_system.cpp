#include "font_system.hpp"

#include <optional>
#include <type_traits>
#include <variant>

namespace velmora::text::detail {
namespace {

std::string family_name(const FontFamily& family) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, FontFamily::SansSerif>) {
          return "sans-serif";
        } else if constexpr (std::is_same_v<T, FontFamily::Serif>) {
          return "serif";
        } else if constexpr (std::is_same_v<T, FontFamily::Monospace>) {
          return "monospace";
        } else {
          return v.name;
        }
      },
      family.kind);
}

// Weight of a matched pattern, or nothing for a variable range.
std::optional<double> pattern_number(FcPattern* p, const char* object) {
  int i = 0;
  if (FcPatternGetInteger(p, object, 0, &i) == FcResultMatch) {
    return static_cast<double>(i);
  }
  double d = 0.0;
  if (FcPatternGetDouble(p, object, 0, &d) == FcResultMatch) {
    return d;
  }
  return std::nullopt;
}

}  // namespace

FontSystem::FontSystem() {
  config_ = FcInitLoadConfigAndFonts();
  if (FT_Init_FreeType(&ft_) != 0) {
    ft_ = nullptr;
  }
}

FontSystem::~FontSystem() {
  for (auto& f : faces_) {
    if (f.hb != nullptr) {
      hb_face_destroy(f.hb);
    }
    if (f.ft != nullptr) {
      FT_Done_Face(f.ft);
    }
    if (f.charset != nullptr) {
      FcCharSetDestroy(f.charset);
    }
  }
  if (ft_ != nullptr) {
    FT_Done_FreeType(ft_);
  }
  if (config_ != nullptr) {
    FcConfigDestroy(config_);
  }
}

std::uint32_t FontSystem::intern(const std::string& file, int index, bool color, FcCharSet* charset) {
  const auto key = std::make_pair(file, index);
  if (const auto it = face_ids_.find(key); it != face_ids_.end()) {
    return it->second;
  }
  FaceInfo info;
  info.file = file;
  info.index = index;
  info.color = color;
  info.charset = charset != nullptr ? FcCharSetCopy(charset) : nullptr;
  faces_.push_back(std::move(info));
  const auto id = static_cast<std::uint32_t>(faces_.size() - 1);
  face_ids_.emplace(key, id);
  return id;
}

const std::vector<FontRef>& FontSystem::candidates(const FontFamily& family, bool bold, bool italic) {
  const std::string name = family_name(family);
  std::string key;
  key.reserve(name.size() + 3);
  key.push_back(bold ? 'b' : '-');
  key.push_back(italic ? 'i' : '-');
  key.push_back(static_cast<char>('0' + family.kind.index()));
  key += name;
  if (const auto it = requests_.find(key); it != requests_.end()) {
    return it->second;
  }
  std::vector<FontRef> list;
  if (config_ != nullptr) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* set = FcFontSort(config_, pattern, FcTrue, nullptr, &result);
    if (set != nullptr) {
      for (int i = 0; i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        FcChar8* file = nullptr;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) {
          continue;
        }
        int index = 0;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        FcBool scalable = FcTrue;
        FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
        FcBool color = FcFalse;
        FcPatternGetBool(font, FC_COLOR, 0, &color);
        if (scalable == FcFalse && color == FcFalse) {
          continue;  // bitmap fonts of fixed sizes cannot follow the font size
        }
        FcCharSet* charset = nullptr;
        FcPatternGetCharSet(font, FC_CHARSET, 0, &charset);
        FontRef ref;
        ref.face = intern(reinterpret_cast<const char*>(file), index, color != FcFalse, charset);
        const auto weight = pattern_number(font, FC_WEIGHT);
        const auto slant = pattern_number(font, FC_SLANT);
        ref.embolden = bold && color == FcFalse && weight && *weight < FC_WEIGHT_DEMIBOLD;
        ref.oblique = italic && color == FcFalse && slant && *slant == FC_SLANT_ROMAN;
        list.push_back(ref);
      }
      FcFontSetDestroy(set);
    }
    FcPatternDestroy(pattern);
  }
  return requests_.emplace(std::move(key), std::move(list)).first->second;
}

bool FontSystem::has_char(std::uint32_t face, char32_t cp) const {
  const FcCharSet* cs = faces_[face].charset;
  return cs != nullptr && FcCharSetHasChar(cs, static_cast<FcChar32>(cp)) != FcFalse;
}

bool FontSystem::ensure_loaded(std::uint32_t face) {
  FaceInfo& f = faces_[face];
  if (f.load_tried) {
    return f.usable;
  }
  f.load_tried = true;
  if (ft_ == nullptr) {
    return false;
  }
  if (FT_New_Face(ft_, f.file.c_str(), f.index, &f.ft) != 0) {
    f.ft = nullptr;
    return false;
  }
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(f.file.c_str());
  if (blob == nullptr) {
    return false;
  }
  f.hb = hb_face_create(blob, static_cast<unsigned>(f.index) & 0xFFFFU);
  hb_blob_destroy(blob);
  // Fonts HarfBuzz cannot read (no sfnt tables) cannot be shaped.
  f.usable = hb_face_get_glyph_count(f.hb) > 0;
  return f.usable;
}

FT_Face FontSystem::ft_face(std::uint32_t face) { return ensure_loaded(face) ? faces_[face].ft : nullptr; }

hb_face_t* FontSystem::hb_face(std::uint32_t face) { return ensure_loaded(face) ? faces_[face].hb : nullptr; }

}  // namespace velmora::text::detail
