#include "velmora/models/generator.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>
#include "model_test_support.hpp"

namespace velmora::models {
namespace {

using namespace model_test;

Generator shape_with(void (*edit)(Generator::Shape&), Shape shape = Shape::rectangle()) {
  Generator g = shape_gen(std::move(shape));
  edit(as<Generator::Shape>(g));
  return g;
}

const std::string kSize = "invalid parameter: shape size must be positive and at most 8192 reference px";

TEST(Generator, ShapeDefaults) {
  const Generator::Shape s{.shape = Shape::ellipse()};
  EXPECT_EQ(s.rgba, Param<Rgba>::constant({255, 255, 255, 255}));
  EXPECT_EQ(s.width, Param<float>::constant(960.0F));
  EXPECT_EQ(s.height, Param<float>::constant(540.0F));
  EXPECT_EQ(s.corner_radius, Param<float>::constant(0.0F));
  EXPECT_FALSE(s.stroke);
  EXPECT_EQ(as<Shape::Star>(Shape::star(5)).inner_ratio, Param<float>::constant(0.5F));
}

TEST(Generator, Validate) {
  ShapePath two{{corner_point(0, 0), corner_point(10, 10)}, false};
  ShapePath one{{corner_point(0, 0)}, true};
  ShapePath far{{corner_point(0, 0), corner_point(8193.0F, 0)}, false};
  struct Row {
    const char* what;
    Generator g;
    std::string expected;
  };
  const Row rows[] = {
      {"text, empty content", Generator::Text{}, "ok"},
      {"text, bad style", Generator::Text{"hi", TextStyle{.size = Param<float>::constant(0.0F)}},
       "invalid parameter: text size must be in 0.00000011920929..=4096"},
      {"solid colour", Generator::SolidColor{{1, 2, 3, 0}}, "ok"},
      {"effect", Generator::Effect{}, "ok"},
      {"filter", Generator::Filter{}, "ok"},
      {"adjustment", Generator::Adjustment{}, "ok"},
      {"polygon 3", shape_gen(Shape::polygon(3)), "ok"},
      {"polygon 20", shape_gen(Shape::polygon(20)), "ok"},
      {"polygon 2", shape_gen(Shape::polygon(2)), "invalid parameter: polygon sides must be in 3..=20"},
      {"polygon 21", shape_gen(Shape::polygon(21)), "invalid parameter: polygon sides must be in 3..=20"},
      {"star 2", shape_gen(Shape::star(2)), "invalid parameter: star points must be in 3..=20"},
      {"star 21", shape_gen(Shape::star(21)), "invalid parameter: star points must be in 3..=20"},
      {"star ratio 0", shape_gen(Shape::star(3, Param<float>::constant(0.0F))), "ok"},
      {"star ratio 1", shape_gen(Shape::star(20, Param<float>::constant(1.0F))), "ok"},
      {"star ratio 1.5", shape_gen(Shape::star(5, Param<float>::constant(1.5F))),
       "invalid parameter: star inner_ratio must be in 0..=1"},
      {"star ratio keyframe", shape_gen(Shape::star(5, keyed<float>({{0, 0.2F}, {9, -0.1F}}))),
       "invalid parameter: star inner_ratio must be in 0..=1"},
      {"star ratio structure", shape_gen(Shape::star(5, keyed<float>({{9, 2.0F}, {0, 0.1F}}))),
       "invalid parameter: keyframes must be strictly sorted by tick"},
      {"path 2 points", shape_gen(Shape::path(two)), "ok"},
      {"path 1 point", shape_gen(Shape::path(one)), "invalid parameter: shape path needs at least 2 points"},
      {"path far", shape_gen(Shape::path(far)), "invalid parameter: shape path coordinate out of range (|v| <= 8192)"},
      {"width 8192", shape_with([](auto& s) { s.width = Param<float>::constant(8192.0F); }), "ok"},
      {"width 0", shape_with([](auto& s) { s.width = Param<float>::constant(0.0F); }), kSize},
      {"width -1", shape_with([](auto& s) { s.width = Param<float>::constant(-1.0F); }), kSize},
      {"width inf", shape_with([](auto& s) { s.width = Param<float>::constant(kInf); }), kSize},
      {"width NaN", shape_with([](auto& s) { s.width = Param<float>::constant(kNaN); }), kSize},
      {"width key", shape_with([](auto& s) {
         s.width = keyed<float>({{0, 10.0F}, {5, 8193.0F}});
       }),
       kSize},
      {"height 0", shape_with([](auto& s) { s.height = Param<float>::constant(0.0F); }), kSize},
      {"height key", shape_with([](auto& s) {
         s.height = keyed<float>({{-4, kNaN}});
       }),
       kSize},
      {"rgba empty keys", shape_with([](auto& s) { s.rgba = Param<Rgba>::keyframed({}); }),
       "invalid parameter: keyframed param with no keyframes"},
      {"corner 8192", shape_with([](auto& s) { s.corner_radius = Param<float>::constant(8192.0F); }), "ok"},
      {"corner -1", shape_with([](auto& s) { s.corner_radius = Param<float>::constant(-1.0F); }),
       "invalid parameter: corner radius must be in 0..=8192 reference px"},
      {"stroke 512", shape_with([](auto& s) {
         s.stroke = ShapeStroke{{}, Param<float>::constant(512.0F)};
       }),
       "ok"},
      {"stroke 512.5", shape_with([](auto& s) {
         s.stroke = ShapeStroke{{}, Param<float>::constant(512.5F)};
       }),
       "invalid parameter: stroke width must be in 0..=512 reference px"},
      // The kind is checked first, then rgba, width, height, corner, stroke.
      {"order kind", shape_with([](auto& s) { s.width = Param<float>::constant(0.0F); }, Shape::polygon(1)),
       "invalid parameter: polygon sides must be in 3..=20"},
      {"order width before height", shape_with([](auto& s) {
         s.width = Param<float>::constant(0.0F);
         s.height = keyed<float>({{1, 5.0F}, {1, 5.0F}});
       }),
       kSize},
      {"order height before corner", shape_with([](auto& s) {
         s.height = Param<float>::constant(0.0F);
         s.corner_radius = Param<float>::keyframed({});
       }),
       kSize},
      {"sticker empty", Generator::Sticker{""}, "ok"},
      {"sticker known", Generator::Sticker{"heart_beat"}, "ok"},
      {"sticker unknown", Generator::Sticker{"Heart"}, "invalid parameter: unknown sticker 'Heart'"},
      {"lottie", Generator::Lottie{"a.json", 512, 512}, "ok"},
      {"lottie padded path", Generator::Lottie{"\u3000 a.json\t", 1, 8192}, "ok"},
      {"lottie spaces", Generator::Lottie{"   ", 512, 512}, "invalid parameter: empty lottie path"},
      {"lottie unicode spaces", Generator::Lottie{"\u00A0\u2029", 0, 0}, "invalid parameter: empty lottie path"},
      {"lottie width 0", Generator::Lottie{"a.json", 0, 512},
       "invalid parameter: lottie intrinsic size must be non-zero"},
      {"lottie height 0", Generator::Lottie{"a.json", 512, 0},
       "invalid parameter: lottie intrinsic size must be non-zero"},
      // Sizes come from files and size the layer the renderer allocates.
      {"lottie 8193", Generator::Lottie{"a.json", 8193, 512},
       "invalid parameter: lottie intrinsic size must be at most 8192 reference px"},
      {"lottie huge", Generator::Lottie{"a.json", 512, std::numeric_limits<std::uint32_t>::max()},
       "invalid parameter: lottie intrinsic size must be at most 8192 reference px"},
  };
  for (const Row& r : rows) EXPECT_EQ(message_of(r.g.validate()), r.expected) << r.what;
}

TEST(Generator, KindsAndTracks) {
  const std::vector<Generator> all = {Generator::Text{},    Generator::SolidColor{}, shape_gen(Shape::heart()),
                                      Generator::Sticker{}, Generator::Lottie{},     Generator::Effect{},
                                      Generator::Filter{},  Generator::Adjustment{}};
  const char* names[] = {"Text", "SolidColor", "Shape", "Sticker", "Lottie", "Effect", "Filter", "Adjustment"};
  // Rows: track kinds in order; columns: generator kinds in order.
  const char* accepts[] = {
      "........",  // Video
      "........",  // Audio
      "x.......",  // Text
      ".xxxx...",  // Sticker
      ".....x..",  // Effect
      "......x.",  // Filter
      ".......x",  // Adjustment
  };
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(all[i].kind()), i);
    EXPECT_EQ(debug_name(all[i].kind()), names[i]);
    EXPECT_EQ(is_canvas_pass(all[i].kind()), i >= 5) << names[i];
  }
  for (std::size_t t = 0; t < std::size(accepts); ++t) {
    const auto track = static_cast<TrackKind>(t);
    EXPECT_EQ(track_accepts_media(track), t < 2) << debug_name(track);
    for (std::size_t k = 0; k < all.size(); ++k) {
      EXPECT_EQ(track_accepts_generator(track, all[k].kind()), accepts[t][k] == 'x')
          << debug_name(track) << " / " << names[k];
    }
  }
}

Generator::Shape keyed_star() {
  Generator::Shape s{.shape = Shape::star(5, keyed<float>({{0, 0.2F}, {10, 0.8F}}))};
  s.rgba = keyed<Rgba>({{2, Rgba{1, 1, 1, 1}}});
  s.width = keyed<float>({{0, 100.0F}, {20, 200.0F}});
  s.height = keyed<float>({{5, 100.0F}});
  s.corner_radius = keyed<float>({{-3, 1.0F}});
  s.stroke = ShapeStroke{keyed<Rgba>({{7, Rgba{}}}), keyed<float>({{8, 2.0F}})};
  return s;
}

TEST(Generator, ShiftMovesEveryShapeKeyframe) {
  Generator g = keyed_star();
  ASSERT_TRUE(g.shift_timeline_params(-10));
  const auto& s = as<Generator::Shape>(g);
  EXPECT_EQ(ticks_of(as<Shape::Star>(s.shape).inner_ratio), (std::vector<std::int64_t>{-10, 0}));
  EXPECT_EQ(ticks_of(s.rgba), std::vector<std::int64_t>{-8});
  EXPECT_EQ(ticks_of(s.width), (std::vector<std::int64_t>{-10, 10}));
  EXPECT_EQ(ticks_of(s.height), std::vector<std::int64_t>{-5});
  EXPECT_EQ(ticks_of(s.corner_radius), std::vector<std::int64_t>{-13});
  EXPECT_EQ(ticks_of(s.stroke->rgba), std::vector<std::int64_t>{-3});
  EXPECT_EQ(ticks_of(s.stroke->width), std::vector<std::int64_t>{-2});
}

TEST(Generator, ShiftMovesEveryTextKeyframe) {
  Generator::Text t{"x", {}};
  t.style.size = keyed<float>({{1, 50.0F}});
  t.style.fill = keyed<Rgba>({{2, Rgba{}}});
  t.style.letter_spacing = keyed<float>({{3, 0.0F}});
  t.style.line_spacing = keyed<float>({{4, 1.0F}});
  t.style.stroke = TextStroke{keyed<Rgba>({{5, Rgba{}}}), keyed<float>({{6, 1.0F}})};
  t.style.background = TextBackground{keyed<Rgba>({{7, Rgba{}}}), keyed<float>({{8, 0.5F}})};
  t.style.shadow = TextShadow{keyed<Rgba>({{9, Rgba{}}}), keyed<float>({{10, 0.5F}}), keyed<float>({{11, 1.0F}})};
  Generator g = t;
  ASSERT_TRUE(g.shift_timeline_params(100));
  const TextStyle& s = as<Generator::Text>(g).style;
  const std::vector<std::vector<std::int64_t>> got = {
      ticks_of(s.size),         ticks_of(s.fill),          ticks_of(s.letter_spacing),   ticks_of(s.line_spacing),
      ticks_of(s.stroke->rgba), ticks_of(s.stroke->width), ticks_of(s.background->rgba), ticks_of(s.background->radius),
      ticks_of(s.shadow->rgba), ticks_of(s.shadow->blur),  ticks_of(s.shadow->distance)};
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i], std::vector<std::int64_t>{static_cast<std::int64_t>(i) + 101}) << i;
  }
}

TEST(Generator, ShiftWithoutKeyframesChangesNothing) {
  for (const Generator& g :
       std::vector<Generator>{Generator::Sticker{"star"}, Generator::Lottie{"a.json", 5, 5},
                              Generator::SolidColor{{9, 9, 9, 9}}, shape_gen(Shape::polygon(6)), Generator::Filter{}}) {
    Generator shifted = g;
    EXPECT_TRUE(shifted.shift_timeline_params(kMax));
    EXPECT_EQ(shifted, g) << g.debug();
  }
}

TEST(Generator, ShiftOverflowChangesNothing) {
  // The last value shifted overflows; the earlier ones must not have moved.
  Generator::Shape s = keyed_star();
  s.stroke->width = keyed<float>({{kMax - 2, 1.0F}});
  const Generator before = s;
  Generator g = before;
  const auto r = g.shift_timeline_params(5);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "time arithmetic overflow");
  EXPECT_EQ(r.error().kind(), ModelError::Kind::TimeOverflow);
  EXPECT_EQ(g, before);

  Generator::Text t;
  t.style.shadow = TextShadow{{}, {}, keyed<float>({{std::numeric_limits<std::int64_t>::min() + 1, 0.0F}})};
  t.style.size = keyed<float>({{0, 20.0F}});
  Generator text = t;
  EXPECT_FALSE(text.shift_timeline_params(-2));
  EXPECT_EQ(text, Generator(t));
}

TEST(Generator, CopiesAreDeep) {
  Generator::Shape s = keyed_star();
  s.shape = Shape::path({{corner_point(0, 0), corner_point(1, 1)}, false});
  const Generator a = s;
  Generator b = a;
  auto& bs = as<Generator::Shape>(b);
  as<Shape::Path>(bs.shape).path.points[0].anchor.x = 99.0F;
  bs.width.set_keyframe(20, 1.0F, Easing::hold());
  bs.stroke->width.set_constant(3.0F);
  const auto& orig = as<Generator::Shape>(a);
  EXPECT_EQ(as<Shape::Path>(orig.shape).path.points[0].anchor.x, 0.0F);
  EXPECT_EQ(orig.width.sample(20), 200.0F);
  EXPECT_FALSE(orig.stroke->width.is_constant());
}

TEST(Generator, DebugRendering) {
  EXPECT_EQ(Generator(Generator::Effect{}).debug(), "Effect");
  EXPECT_EQ(Generator(Generator::Adjustment{}).debug(), "Adjustment");
  EXPECT_EQ(Generator(Generator::Lottie{"a \"b\".json", 512, 256}).debug(),
            "Lottie { path: \"a \\\"b\\\".json\", width: 512, height: 256 }");
  EXPECT_EQ(Generator(Generator::Sticker{"heart"}).debug(), "Sticker { asset: \"heart\" }");
  EXPECT_EQ(Generator(Generator::SolidColor{{1, 2, 3, 4}}).debug(),
            "SolidColor { rgba: Rgba { r: 1, g: 2, b: 3, a: 4 } }");
  EXPECT_EQ(shape_gen(Shape::polygon(6)).debug(),
            "Shape { shape: Polygon { sides: 6 }, rgba: Constant(Rgba { r: 255, g: 255, b: 255, a: 255 }), "
            "width: Constant(960), height: Constant(540), corner_radius: Constant(0), stroke: None }");
  const std::string text = Generator(Generator::Text{"hi", {}}).debug();
  EXPECT_EQ(text.rfind("Text { content: \"hi\", style: TextStyle { font: \"\", size: Constant(90)", 0), 0U) << text;
}

}  // namespace
}  // namespace velmora::models
