#pragma once
#include <string_view>

namespace velmora::worker {
// Names the calling thread; Linux keeps 15 bytes, so longer names are cut.
void set_current_thread_name(std::string_view name);
}  // namespace velmora::worker
