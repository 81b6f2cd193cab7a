// Codecs on Linux: none are built in yet. Every capability that needs one
// refuses with a message naming what is missing; still images are handled
// before a backend is asked.

#include "velmora/decoder/codec.hpp"

#if defined(__linux__)

namespace velmora::decoder {

using core::DecodeError;
using core::EncodeError;

namespace {

constexpr const char* kNoVideoDecoder = "no native video decoder for this platform";
constexpr const char* kNoAudioDecoder = "no native audio decoder for this platform";
constexpr const char* kNoVideoEncoder = "no native video encoder for this platform yet";

class LinuxCodecBackend final : public CodecBackend {
 public:
  std::expected<MediaInfo, DecodeError> probe(const std::filesystem::path& /*path*/) const override {
    return std::unexpected(DecodeError::unsupported(kNoVideoDecoder));
  }
  std::expected<std::unique_ptr<core::AudioReader>, DecodeError> open_audio_reader(
      const std::filesystem::path& /*path*/, std::uint32_t /*sample_rate*/, std::uint16_t /*channels*/) const override {
    return std::unexpected(DecodeError::unsupported(kNoAudioDecoder));
  }
  std::expected<std::unique_ptr<VideoDecoder>, DecodeError> open_video_decoder(
      const std::filesystem::path& /*path*/) const override {
    return std::unexpected(DecodeError::unsupported(kNoVideoDecoder));
  }
  std::expected<AudioPeaks, DecodeError> audio_peaks(const std::filesystem::path& /*path*/,
                                                     std::size_t /*buckets*/) const override {
    return std::unexpected(DecodeError::unsupported(kNoAudioDecoder));
  }
  std::expected<AudioPeaks, DecodeError> audio_peaks_per_second(const std::filesystem::path& /*path*/,
                                                                std::uint64_t /*limit*/,
                                                                double /*buckets_per_second*/) const override {
    return std::unexpected(DecodeError::unsupported(kNoAudioDecoder));
  }
  // Refuses before touching the output path.
  std::expected<std::unique_ptr<VideoEncoder>, EncodeError> open_encoder(
      const std::filesystem::path& /*output*/, const EncoderConfig& /*config*/) const override {
    return std::unexpected(EncodeError::unsupported(kNoVideoEncoder));
  }
};

}  // namespace

const CodecBackend& platform_codec_backend() {
  static const LinuxCodecBackend backend;
  return backend;
}

}  // namespace velmora::decoder

#endif
