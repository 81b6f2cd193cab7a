#include "velmora/decoder/codec.hpp"

#include <mutex>
#include <utility>

#include "velmora/decoder/image.hpp"

namespace velmora::decoder {

using core::DecodeError;

namespace detail {

namespace {

std::mutex g_backend_mutex;
std::shared_ptr<const CodecBackend> g_installed;  // a test stand-in; normally empty

}  // namespace

// Declared for tests in velmora/decoder/testing.hpp.
std::shared_ptr<const CodecBackend> install_codec_backend(std::shared_ptr<const CodecBackend> backend) {
  const std::lock_guard lock(g_backend_mutex);
  return std::exchange(g_installed, std::move(backend));
}

}  // namespace detail

namespace {

// Keeps an installed backend alive for the length of one call.
struct BackendRef {
  std::shared_ptr<const CodecBackend> held;
  const CodecBackend* backend;

  BackendRef() {
    const std::lock_guard lock(detail::g_backend_mutex);
    held = detail::g_installed;
    backend = held ? held.get() : &platform_codec_backend();
  }
  const CodecBackend* operator->() const { return backend; }
};

}  // namespace

std::expected<MediaInfo, DecodeError> probe(const std::filesystem::path& path) {
  if (sniff_image(path)) {
    auto size = probe_image(path);
    if (!size) return std::unexpected(size.error());
    return MediaInfo{core::Rational{1000, 1}, 0, size->width, size->height, false, true};
  }
  return BackendRef()->probe(path);
}

std::expected<std::unique_ptr<core::AudioReader>, DecodeError> open_audio_reader(const std::filesystem::path& path,
                                                                                 std::uint32_t sample_rate,
                                                                                 std::uint16_t channels) {
  return BackendRef()->open_audio_reader(path, sample_rate, channels);
}

std::expected<std::unique_ptr<VideoDecoder>, DecodeError> open_video_decoder(const std::filesystem::path& path) {
  return BackendRef()->open_video_decoder(path);
}

std::expected<AudioPeaks, DecodeError> audio_peaks(const std::filesystem::path& path, std::size_t buckets) {
  if (buckets == 0) return std::unexpected(DecodeError::unsupported("zero waveform buckets"));
  return BackendRef()->audio_peaks(path, buckets);
}

std::expected<AudioPeaks, DecodeError> audio_peaks_per_second(const std::filesystem::path& path, std::uint64_t limit,
                                                              double buckets_per_second) {
  if (limit == 0 || !(buckets_per_second > 0)) {
    return std::unexpected(DecodeError::unsupported("invalid waveform resolution"));
  }
  return BackendRef()->audio_peaks_per_second(path, limit, buckets_per_second);
}

std::expected<std::unique_ptr<VideoEncoder>, core::EncodeError> open_encoder(const std::filesystem::path& output,
                                                                             const EncoderConfig& config) {
  return BackendRef()->open_encoder(output, config);
}

}  // namespace velmora::decoder
