#include "projection/shared.hpp"

#include <ostream>

namespace velmora::projection {

std::ostream& operator<<(std::ostream& out, const Text& text) { return out << '"' << text.view() << '"'; }

}  // namespace velmora::projection
