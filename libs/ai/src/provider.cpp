#include "velmora/ai/provider.hpp"

namespace velmora::ai {

ImagePart ImagePart::png(std::vector<std::uint8_t> bytes, std::string label) {
  return ImagePart{"image/png", std::move(label), std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))};
}

std::string ProviderError::message() const {
  switch (kind_) {
    case Kind::NotConfigured: return "AI is not configured: " + text_;
    case Kind::Unreachable: return "could not reach the AI provider: " + text_;
    case Kind::Http: return fmt::format("the AI provider returned HTTP {}: {}", status_, text_);
    case Kind::BadResponse: return "unexpected response from the AI provider: " + text_;
    case Kind::Cancelled: return "cancelled";
  }
  return "cancelled";
}

}  // namespace velmora::ai
