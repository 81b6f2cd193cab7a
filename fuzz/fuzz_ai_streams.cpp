// Feeds arbitrary bytes to both model stream readers. Whatever arrives, a
// successful turn's text equals the streamed deltas, no delta is empty, and
// an event read never fails with a multi-line message.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "velmora/ai/openai_compat.hpp"
#include "velmora/ai/openai_responses.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  velmora::ai::CancelFlag cancel{false};
  std::string joined;
  auto turn = velmora::ai::consume_sse(bytes, cancel, [&](const velmora::ai::ProviderStreamEvent& e) {
    if (e.text.empty()) std::abort();
    joined += e.text;
  });
  if (turn && turn->text != joined) std::abort();

  auto event = velmora::ai::read_responses_event(bytes);
  if (!event && event.error().find('\n') != std::string::npos) std::abort();
  return 0;
}
