#include "encode.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include <gif_lib.h>
#include <zlib.h>

namespace sticker_gen {

namespace {

// ---------------- PNG ----------------

void put_u32(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}
void put_u16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

void put_chunk(Bytes& out, const char (&type)[5], const Bytes& data) {
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  put_u32(out, static_cast<std::uint32_t>(crc));
}

constexpr std::array<std::uint8_t, 8> kPngSignature{137, 80, 78, 71, 13, 10, 26, 10};

Bytes ihdr(int width, int height) {
  Bytes d;
  put_u32(d, static_cast<std::uint32_t>(width));
  put_u32(d, static_cast<std::uint32_t>(height));
  d.push_back(8);  // bit depth
  d.push_back(6);  // colour type: RGBA
  d.push_back(0);  // deflate
  d.push_back(0);  // adaptive filtering
  d.push_back(0);  // not interlaced
  return d;
}

int paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Filters each row with whichever of the five filters gives the smallest sum
// of absolute differences (the usual heuristic), then deflates the lot.
Bytes compress_rows(const std::uint8_t* rgba, int width, int height, int stride) {
  const int row_bytes = width * 4;
  Bytes raw;
  raw.reserve(static_cast<std::size_t>(height) * (row_bytes + 1));
  Bytes zero(static_cast<std::size_t>(row_bytes), 0);
  Bytes best_row(static_cast<std::size_t>(row_bytes));
  Bytes trial(static_cast<std::size_t>(row_bytes));
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* cur = rgba + static_cast<std::ptrdiff_t>(y) * stride;
    const std::uint8_t* up = y > 0 ? rgba + static_cast<std::ptrdiff_t>(y - 1) * stride : zero.data();
    long best_cost = -1;
    std::uint8_t best_filter = 0;
    for (std::uint8_t f = 0; f < 5; ++f) {
      long cost = 0;
      for (int i = 0; i < row_bytes; ++i) {
        const int a = i >= 4 ? cur[i - 4] : 0;
        const int b = up[i];
        const int c = i >= 4 ? up[i - 4] : 0;
        int pred = 0;
        switch (f) {
          case 0: pred = 0; break;
          case 1: pred = a; break;
          case 2: pred = b; break;
          case 3: pred = (a + b) / 2; break;
          default: pred = paeth(a, b, c); break;
        }
        const auto v = static_cast<std::uint8_t>(cur[i] - pred);
        trial[static_cast<std::size_t>(i)] = v;
        cost += v < 128 ? v : 256 - v;
      }
      if (best_cost < 0 || cost < best_cost) {
        best_cost = cost;
        best_filter = f;
        best_row.swap(trial);
      }
    }
    raw.push_back(best_filter);
    raw.insert(raw.end(), best_row.begin(), best_row.end());
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK) {
    throw std::runtime_error("deflate failed");
  }
  out.resize(size);
  return out;
}

// ---------------- GIF ----------------

struct Rect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

// The smallest rectangle holding every pixel for which `keep(x, y)` is true,
// or an empty one.
template <class Keep>
Rect bounds(int width, int height, Keep keep) {
  int x0 = width, y0 = height, x1 = -1, y1 = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!keep(x, y)) continue;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return {};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

using Rgb = std::array<std::uint8_t, 3>;

// Median cut over the opaque pixels of every frame: boxes are split at the
// median of their widest channel until there are `colors` of them.
std::vector<Rgb> median_cut(std::vector<Rgb> pixels, std::size_t colors) {
  struct Box {
    std::size_t begin, end;
  };
  std::vector<Box> boxes{{0, pixels.size()}};
  const auto widest = [&](const Box& b, int& channel) {
    int best = -1;
    for (int c = 0; c < 3; ++c) {
      std::uint8_t lo = 255, hi = 0;
      for (std::size_t i = b.begin; i < b.end; ++i) {
        lo = std::min(lo, pixels[i][static_cast<std::size_t>(c)]);
        hi = std::max(hi, pixels[i][static_cast<std::size_t>(c)]);
      }
      if (hi - lo > best) {
        best = hi - lo;
        channel = c;
      }
    }
    return best;
  };
  while (boxes.size() < colors) {
    int split = -1, channel = 0, best = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      int c = 0;
      const int range = boxes[i].end - boxes[i].begin > 1 ? widest(boxes[i], c) : 0;
      if (range > best) {
        best = range;
        split = static_cast<int>(i);
        channel = c;
      }
    }
    if (split < 0) break;  // every box is a single colour
    Box& b = boxes[static_cast<std::size_t>(split)];
    const auto first = pixels.begin() + static_cast<std::ptrdiff_t>(b.begin);
    const auto last = pixels.begin() + static_cast<std::ptrdiff_t>(b.end);
    const auto mid = first + (last - first) / 2;
    std::nth_element(first, mid, last, [channel](const Rgb& l, const Rgb& r) {
      return l[static_cast<std::size_t>(channel)] < r[static_cast<std::size_t>(channel)];
    });
    const std::size_t m = b.begin + static_cast<std::size_t>(mid - first);
    const Box upper{m, b.end};
    b.end = m;
    boxes.push_back(upper);
  }
  std::vector<Rgb> palette;
  for (const Box& b : boxes) {
    if (b.begin == b.end) continue;
    std::array<std::uint64_t, 3> sum{};
    for (std::size_t i = b.begin; i < b.end; ++i) {
      for (std::size_t c = 0; c < 3; ++c) sum[c] += pixels[i][c];
    }
    const std::uint64_t n = b.end - b.begin;
    palette.push_back({static_cast<std::uint8_t>((sum[0] + n / 2) / n), static_cast<std::uint8_t>((sum[1] + n / 2) / n),
                       static_cast<std::uint8_t>((sum[2] + n / 2) / n)});
  }
  return palette;
}

int gif_write(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

void gif_check(int status, GifFileType* gif, const char* what) {
  if (status == GIF_OK) return;
  throw std::runtime_error(std::string("gif: ") + what + ": " + GifErrorString(gif->Error));
}

}  // namespace

Bytes encode_png(const Image& image) {
  Bytes out(kPngSignature.begin(), kPngSignature.end());
  put_chunk(out, "IHDR", ihdr(image.width, image.height));
  put_chunk(out, "IDAT", compress_rows(image.rgba.data(), image.width, image.height, image.width * 4));
  put_chunk(out, "IEND", {});
  return out;
}

Bytes encode_apng(const std::vector<Image>& frames, int delay_ms) {
  const int width = frames.front().width;
  const int height = frames.front().height;
  Bytes out(kPngSignature.begin(), kPngSignature.end());
  put_chunk(out, "IHDR", ihdr(width, height));
  Bytes actl;
  put_u32(actl, static_cast<std::uint32_t>(frames.size()));
  put_u32(actl, 0);  // plays: forever
  put_chunk(out, "acTL", actl);

  std::uint32_t sequence = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const Image& frame = frames[i];
    Rect r{0, 0, width, height};
    if (i > 0) {
      const auto& prev = frames[i - 1].rgba;
      r = bounds(width, height, [&](int x, int y) {
        const std::size_t at = 4 * (static_cast<std::size_t>(y) * width + x);
        return std::memcmp(&prev[at], &frame.rgba[at], 4) != 0;
      });
      if (r.w == 0) r = {0, 0, 1, 1};  // an unchanged frame still needs a region
    }
    Bytes fctl;
    put_u32(fctl, sequence++);
    put_u32(fctl, static_cast<std::uint32_t>(r.w));
    put_u32(fctl, static_cast<std::uint32_t>(r.h));
    put_u32(fctl, static_cast<std::uint32_t>(r.x));
    put_u32(fctl, static_cast<std::uint32_t>(r.y));
    put_u16(fctl, static_cast<std::uint16_t>(delay_ms));
    put_u16(fctl, 1000);
    fctl.push_back(0);  // dispose: none, the next frame draws over this one
    fctl.push_back(0);  // blend: source, the region is replaced as it stands
    put_chunk(out, "fcTL", fctl);

    const std::uint8_t* origin = frame.rgba.data() + 4 * (static_cast<std::ptrdiff_t>(r.y) * width + r.x);
    Bytes data = compress_rows(origin, r.w, r.h, width * 4);
    if (i == 0) {
      put_chunk(out, "IDAT", data);
    } else {
      Bytes fdat;
      put_u32(fdat, sequence++);
      fdat.insert(fdat.end(), data.begin(), data.end());
      put_chunk(out, "fdAT", fdat);
    }
  }
  put_chunk(out, "IEND", {});
  return out;
}

Bytes encode_gif(const std::vector<Image>& frames, int delay_cs) {
  const int width = frames.front().width;
  const int height = frames.front().height;
  const auto opaque = [](const Image& f, std::size_t px) { return f.rgba[4 * px + 3] >= 128; };

  std::vector<Rgb> samples;
  for (const Image& f : frames) {
    for (std::size_t px = 0; px < f.rgba.size() / 4; ++px) {
      if (opaque(f, px)) samples.push_back({f.rgba[4 * px], f.rgba[4 * px + 1], f.rgba[4 * px + 2]});
    }
  }
  // Index 0 is transparent; the other 255 entries are the picture's colours.
  std::vector<Rgb> palette(256, Rgb{0, 0, 0});
  const std::vector<Rgb> picked = median_cut(std::move(samples), 255);
  std::copy(picked.begin(), picked.end(), palette.begin() + 1);
  std::vector<GifColorType> colors(256);
  for (std::size_t i = 0; i < 256; ++i) colors[i] = {palette[i][0], palette[i][1], palette[i][2]};
  ColorMapObject* map = GifMakeMapObject(256, colors.data());

  std::unordered_map<std::uint32_t, GifByteType> nearest;
  const auto index_of = [&](const std::uint8_t* p) {
    const std::uint32_t key = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    if (auto it = nearest.find(key); it != nearest.end()) return it->second;
    int best = 1;
    long best_d = -1;
    for (int i = 1; i < 256; ++i) {
      const Rgb& c = palette[static_cast<std::size_t>(i)];
      const long dr = long{p[0]} - c[0], dg = long{p[1]} - c[1], db = long{p[2]} - c[2];
      const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
      if (best_d < 0 || d < best_d) {
        best_d = d;
        best = i;
      }
    }
    nearest.emplace(key, static_cast<GifByteType>(best));
    return static_cast<GifByteType>(best);
  };

  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, gif_write, &error);
  if (gif == nullptr) {
    GifFreeMapObject(map);
    throw std::runtime_error(std::string("gif: open: ") + GifErrorString(error));
  }
  try {
    EGifSetGifVersion(gif, true);
    gif_check(EGifPutScreenDesc(gif, width, height, 8, 0, map), gif, "screen");
    // Loop forever.
    gif_check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), gif, "loop");
    gif_check(EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0"), gif, "loop");
    const GifByteType loop[3] = {1, 0, 0};
    gif_check(EGifPutExtensionBlock(gif, 3, loop), gif, "loop");
    gif_check(EGifPutExtensionTrailer(gif), gif, "loop");

    for (const Image& f : frames) {
      Rect r = bounds(width, height, [&](int x, int y) { return opaque(f, static_cast<std::size_t>(y) * width + x); });
      if (r.w == 0) r = {0, 0, 1, 1};
      GraphicsControlBlock gcb{};
      gcb.DisposalMode = DISPOSE_BACKGROUND;
      gcb.UserInputFlag = false;
      gcb.DelayTime = delay_cs;
      gcb.TransparentColor = 0;
      GifByteType ext[4];
      const auto len = EGifGCBToExtension(&gcb, ext);
      gif_check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(len), ext), gif, "frame control");
      gif_check(EGifPutImageDesc(gif, r.x, r.y, r.w, r.h, false, nullptr), gif, "frame");
      std::vector<GifPixelType> line(static_cast<std::size_t>(r.w));
      for (int y = r.y; y < r.y + r.h; ++y) {
        for (int x = r.x; x < r.x + r.w; ++x) {
          const std::size_t px = static_cast<std::size_t>(y) * width + x;
          line[static_cast<std::size_t>(x - r.x)] = opaque(f, px) ? index_of(&f.rgba[4 * px]) : 0;
        }
        gif_check(EGifPutLine(gif, line.data(), r.w), gif, "pixels");
      }
    }
  } catch (...) {
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    throw;
  }
  GifFreeMapObject(map);
  if (EGifCloseFile(gif, &error) != GIF_OK)
    throw std::runtime_error(std::string("gif: close: ") + GifErrorString(error));
  return out;
}

}  // namespace sticker_gen
