#include "velmora/text/style.hpp"

namespace velmora::text {

TextStyle TextStyle::with_family(FontFamily new_family) const {
  TextStyle out = *this;
  out.family = std::move(new_family);
  return out;
}

}  // namespace velmora::text
