// Drives random edits of random TOML files through the settings file's
// splicing editor: the fuzzer's bytes choose the file's layout and the edits.
// The result must parse, hold every edited value, and keep every line that
// no edit touched, in order.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "splice_property.hpp"

namespace {

class ByteSource : public velmora::settings::splice_property::Source {
 public:
  ByteSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  // Two bytes per choice; zeros once the input runs out, so every input is a case.
  std::uint32_t below(std::uint32_t n) override {
    std::uint32_t v = 0;
    for (int k = 0; k < 2; ++k) v = (v << 8) | (at_ < size_ ? data_[at_++] : 0U);
    return v % n;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteSource src(data, size);
  const std::string failure = velmora::settings::splice_property::check_random_edits(src);
  if (!failure.empty()) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    __builtin_trap();
  }
  return 0;
}
