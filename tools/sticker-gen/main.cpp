// Draws the built-in stickers and writes them as image files into the
// directory given on the command line.

#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "encode.hpp"
#include "raster.hpp"

namespace sticker_gen {
namespace {

Image image_of(const Canvas& canvas) { return {canvas.size(), canvas.size(), canvas.rgba8()}; }

// A heart of half-width about 1.09 * k centred at c: a square turned 45
// degrees with a circle on each of its upper edges.
auto heart_shape(Vec c, float k) {
  constexpr float h = 0.9F;  // half-diagonal of the square, in heart units
  const float r = h / std::numbers::sqrt2_v<float>;
  const std::vector<Vec> diamond{
      {c.x, c.y + k}, {c.x - h * k, c.y + (1 - h) * k}, {c.x, c.y + (1 - 2 * h) * k}, {c.x + h * k, c.y + (1 - h) * k}};
  const Vec left{c.x - 0.5F * h * k, c.y + (1 - 1.5F * h) * k};
  const Vec right{c.x + 0.5F * h * k, left.y};
  return [=](Vec p) { return std::min({polygon(p, diamond), circle(p, left, r * k), circle(p, right, r * k)}); };
}

void draw_heart(Canvas& canvas, Vec c, float k) {
  const auto heart = heart_shape(c, k);
  const float top = c.y - k;
  canvas.outlined(heart, vertical(hex(0xFF6B80), hex(0xD0173B), top, c.y + k), hex(0x9C0F2B), 6.0F);
  // A soft highlight on the left lobe.
  const Vec glint{c.x - 0.55F * k, c.y - 0.42F * k};
  canvas.fill([&](Vec p) { return std::max(ellipse(p, glint, 0.24F * k, 0.12F * k, radians(-40)), heart(p) + 8.0F); },
              hex(0xFFFFFF, 0.45F));
}

// A five-pointed star with rounded points; x_scale squeezes it sideways as it
// turns, and `back` shades the side facing away.
void draw_star(Canvas& canvas, Vec c, float outer, float x_scale = 1.0F, bool back = false) {
  constexpr float round = 8.0F;
  const auto body = star_points(c, outer - round, (outer - round) * 0.5F, x_scale);
  const auto star = [&](Vec p) { return polygon(p, body) - round; };
  const Color light = back ? hex(0xF7B928) : hex(0xFFE766);
  const Color deep = back ? hex(0xE08600) : hex(0xFFB300);
  canvas.outlined(star, vertical(light, deep, c.y - outer, c.y + outer), hex(0xC97400), 6.0F);
  const auto facet = star_points({c.x, c.y + 4.0F}, (outer - round) * 0.5F, (outer - round) * 0.25F, x_scale);
  canvas.fill([&](Vec p) { return polygon(p, facet) - 4.0F; }, hex(0xFFFFFF, back ? 0.12F : 0.28F));
}

Image heart() {
  Canvas canvas(256);
  draw_heart(canvas, {128, 127}, 103);
  return image_of(canvas);
}

Image star() {
  Canvas canvas(256);
  draw_star(canvas, {128, 138}, 120);
  return image_of(canvas);
}

Image smiley() {
  Canvas canvas(256);
  const Vec c{128, 128};
  canvas.outlined([&](Vec p) { return circle(p, c, 114); }, vertical(hex(0xFFE45C), hex(0xFFBE1A), 14, 242),
                  hex(0xD08A00), 6.0F);
  const Color ink = hex(0x5A3A12);
  canvas.fill([&](Vec p) { return ellipse(p, {64, 150}, 17, 11); }, hex(0xFF6F61, 0.4F));
  canvas.fill([&](Vec p) { return ellipse(p, {192, 150}, 17, 11); }, hex(0xFF6F61, 0.4F));
  canvas.fill([&](Vec p) { return std::min(ellipse(p, {90, 98}, 13, 21), ellipse(p, {166, 98}, 13, 21)); }, ink);
  canvas.fill([&](Vec p) { return std::min(circle(p, {94, 90}, 5), circle(p, {170, 90}, 5)); }, hex(0xFFFFFF, 0.9F));
  canvas.fill([&](Vec p) { return arc_stroke(p, {128, 118}, 62, radians(25), radians(155), 7); }, ink);
  return image_of(canvas);
}

Image bolt() {
  Canvas canvas(256);
  const std::vector<Vec> pts{{146, 16}, {62, 142}, {118, 142}, {94, 242}, {196, 108}, {138, 108}, {188, 16}};
  const auto shape = [&](Vec p) { return polygon(p, pts) - 3.0F; };
  canvas.outlined(shape, vertical(hex(0xFFEA70), hex(0xFFA600), 16, 242), hex(0xC46A00), 6.0F);
  const std::vector<Vec> shine{{152, 30}, {96, 116}, {112, 116}, {168, 30}};
  canvas.fill([&](Vec p) { return std::max(polygon(p, shine), shape(p) + 6.0F); }, hex(0xFFFFFF, 0.35F));
  return image_of(canvas);
}

Image bubble() {
  Canvas canvas(256);
  const std::vector<Vec> tail{{66, 168}, {118, 180}, {40, 234}};
  const auto shape = [&](Vec p) { return std::min(rounded_box(p, {128, 110}, {106, 78}, 44), polygon(p, tail)); };
  const Color ink = hex(0x2B2F3A);
  canvas.outlined(shape, vertical(hex(0xFFFFFF), hex(0xEEF1F6), 32, 234), ink, 8.0F);
  for (const float x : {84.0F, 128.0F, 172.0F}) {
    canvas.fill([&](Vec p) { return circle(p, {x, 110}, 12); }, ink);
  }
  return image_of(canvas);
}

Image flower() {
  Canvas canvas(256);
  const Vec c{128, 128};
  const Color outline = hex(0xD23F7E);
  for (int i = 0; i < 6; ++i) {
    const float angle = radians(-90.0F + 60.0F * static_cast<float>(i));
    const Vec centre = c + Vec{std::cos(angle), std::sin(angle)} * 62.0F;
    canvas.outlined([&](Vec p) { return ellipse(p, centre, 52, 36, angle); },
                    [&](Vec p) { return mix(hex(0xFF5C9D), hex(0xFFB4D2), (length(p - c) - 30.0F) / 84.0F); }, outline,
                    5.0F);
  }
  canvas.outlined([&](Vec p) { return circle(p, c, 40); }, vertical(hex(0xFFE066), hex(0xFFB000), 88, 168),
                  hex(0xE08600), 5.0F);
  for (int i = 0; i < 7; ++i) {
    const Vec seed = i == 0 ? c
                            : c + Vec{std::cos(radians(60.0F * static_cast<float>(i))),
                                      std::sin(radians(60.0F * static_cast<float>(i)))} *
                                      20.0F;
    canvas.fill([&](Vec p) { return circle(p, seed, 4.5F); }, hex(0xC06A00, 0.55F));
  }
  return image_of(canvas);
}

constexpr int kFrames = 12;

// Turns once about its vertical axis over the loop.
std::vector<Image> star_spin() {
  std::vector<Image> frames;
  for (int i = 0; i < kFrames; ++i) {
    const float turn = 2.0F * std::numbers::pi_v<float> * static_cast<float>(i) / kFrames;
    const float facing = std::cos(turn);
    Canvas canvas(128);
    draw_star(canvas, {128, 138}, 116, std::max(std::abs(facing), 0.08F), facing < 0.0F);
    frames.push_back(image_of(canvas));
  }
  return frames;
}

// Two quick beats, then rest: about one heartbeat a second.
std::vector<Image> heart_beat() {
  std::vector<Image> frames;
  for (int i = 0; i < kFrames; ++i) {
    const float t = static_cast<float>(i) / kFrames;
    const auto bump = [t](float at) { return std::exp(-((t - at) / 0.07F) * ((t - at) / 0.07F)); };
    const float scale = 1.0F + 0.14F * bump(1.0F / kFrames) + 0.08F * bump(3.0F / kFrames);
    Canvas canvas(128);
    draw_heart(canvas, {128, 128}, 88.0F * scale);
    frames.push_back(image_of(canvas));
  }
  return frames;
}

void write(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace
}  // namespace sticker_gen

int main(int argc, char** argv) {
  using namespace sticker_gen;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  try {
    const std::filesystem::path dir(argv[1]);
    std::filesystem::create_directories(dir);
    write(dir / "heart.png", encode_png(heart()));
    write(dir / "star.png", encode_png(star()));
    write(dir / "smiley.png", encode_png(smiley()));
    write(dir / "bolt.png", encode_png(bolt()));
    write(dir / "bubble.png", encode_png(bubble()));
    write(dir / "flower.png", encode_png(flower()));
    write(dir / "star_spin.gif", encode_gif(star_spin(), 8));
    write(dir / "heart_beat.png", encode_apng(heart_beat(), 80));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sticker-gen: %s\n", e.what());
    return 1;
  }
  return 0;
}
