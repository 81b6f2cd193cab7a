#pragma once
// Installed fonts through fontconfig, faces through FreeType and HarfBuzz.
// One FontSystem belongs to one TextRenderer and is used by one thread.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>
#include <hb.h>

#include "velmora/text/style.hpp"

namespace velmora::text::detail {

// A face together with the synthetic treatments a request needs from it.
struct FontRef {
  std::uint32_t face = 0;
  bool embolden = false;  // bold asked for, the face is lighter
  bool oblique = false;   // italic asked for, the face is upright
  friend bool operator==(const FontRef&, const FontRef&) = default;
};

struct FaceInfo {
  std::string file;
  int index = 0;  // face index, with a named instance in the upper 16 bits
  bool color = false;
  FcCharSet* charset = nullptr;  // one reference owned
  bool load_tried = false;
  bool usable = false;
  FT_Face ft = nullptr;
  hb_face_t* hb = nullptr;
};

class FontSystem {
 public:
  FontSystem();
  ~FontSystem();
  FontSystem(const FontSystem&) = delete;
  FontSystem& operator=(const FontSystem&) = delete;

  // Every face worth trying for a request, best match first, as the matcher sorts them.
  const std::vector<FontRef>& candidates(const FontFamily& family, bool bold, bool italic);

  [[nodiscard]] bool has_char(std::uint32_t face, char32_t cp) const;
  [[nodiscard]] bool is_color(std::uint32_t face) const { return faces_[face].color; }
  [[nodiscard]] const FaceInfo& info(std::uint32_t face) const { return faces_[face]; }

  // Opens the face on first use; false when it cannot be read or shaped.
  bool ensure_loaded(std::uint32_t face);
  FT_Face ft_face(std::uint32_t face);    // null when unusable
  hb_face_t* hb_face(std::uint32_t face);  // null when unusable

 private:
  std::uint32_t intern(const std::string& file, int index, bool color, FcCharSet* charset);

  FcConfig* config_ = nullptr;
  FT_Library ft_ = nullptr;
  std::vector<FaceInfo> faces_;
  std::map<std::pair<std::string, int>, std::uint32_t> face_ids_;
  std::unordered_map<std::string, std::vector<FontRef>> requests_;
};

}  // namespace velmora::text::detail
