#include "velmora/decoder/lottie.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fixtures.hpp"
#include "json_scan.hpp"

namespace {

using velmora::core::DecodeError;
using velmora::decoder::LottieAnimation;

// One shape layer: a rectangle covering the whole composition, filled red,
// with either full opacity or opacity rising linearly from 0 to 100 between
// the in and out points.
std::string lottie(const std::string& w, const std::string& h, const std::string& fr, const std::string& ip,
                   const std::string& op, bool fade_in = false) {
  const std::string opacity =
      fade_in
          ? fmt::format(
                R"({{"a":1,"k":[{{"t":{0},"s":[0],"e":[100],"i":{{"x":[1],"y":[1]}},"o":{{"x":[0],"y":[0]}}}},{{"t":{1},"s":[100]}}]}})",
                ip, op)
          : std::string(R"({"a":0,"k":100})");
  return fmt::format(
      R"({{"v":"5.5.2","fr":{2},"ip":{3},"op":{4},"w":{0},"h":{1},"nm":"box","ddd":0,"assets":[],)"
      R"("layers":[{{"ddd":0,"ind":1,"ty":4,"nm":"rect","sr":1,)"
      R"("ks":{{"o":{5},"r":{{"a":0,"k":0}},"p":{{"a":0,"k":[{6},{7},0]}},"a":{{"a":0,"k":[0,0,0]}},"s":{{"a":0,"k":[100,100,100]}}}},)"
      R"("ao":0,"shapes":[{{"ty":"gr","nm":"g","it":[)"
      R"({{"ty":"rc","d":1,"nm":"r","s":{{"a":0,"k":[{0},{1}]}},"p":{{"a":0,"k":[0,0]}},"r":{{"a":0,"k":0}}}},)"
      R"({{"ty":"fl","nm":"f","c":{{"a":0,"k":[1,0,0,1]}},"o":{{"a":0,"k":100}},"r":1}},)"
      R"({{"ty":"tr","p":{{"a":0,"k":[0,0]}},"a":{{"a":0,"k":[0,0]}},"s":{{"a":0,"k":[100,100]}},"r":{{"a":0,"k":0}},"o":{{"a":0,"k":100}},"sk":{{"a":0,"k":0}},"sa":{{"a":0,"k":0}}}}]}}],)"
      R"("ip":{3},"op":{4},"st":0,"bm":0}}]}})",
      w, h, fr, ip, op, opacity, std::stod(w) / 2, std::stod(h) / 2);
}

TEST(Lottie, TimingPolicyCapsTheRateAndLoops) {
  auto anim = LottieAnimation::parse(lottie("100", "40", "60", "0", "90"));
  ASSERT_TRUE(anim) << anim.error().message();
  EXPECT_EQ(anim->width(), 100U);
  EXPECT_EQ(anim->height(), 40U);
  EXPECT_EQ(anim->fps(), 20.0);
  EXPECT_EQ(anim->duration_s(), 1.5);
  EXPECT_EQ(anim->frame_count(), 30U);
  EXPECT_EQ(anim->frame_index_at(1.6), 2U);  // 1.6 mod 1.5 = 0.1 s
  EXPECT_EQ(anim->frame_index_at(0.0), 0U);
  EXPECT_EQ(anim->frame_index_at(-3.0), 0U);
  EXPECT_EQ(anim->frame_index_at(1.49), 29U);
  EXPECT_EQ(anim->frame_index_at(std::nan("")), 0U);
  EXPECT_EQ(anim->lottie_time(29), 87.0);
  EXPECT_EQ(anim->lottie_time(1000), 87.0);  // past the end: the last frame

  auto slow = LottieAnimation::parse(lottie("10", "10", "12", "5", "41"));
  ASSERT_TRUE(slow);
  EXPECT_EQ(slow->fps(), 12.0);
  EXPECT_EQ(slow->frame_count(), 36U);
  EXPECT_EQ(slow->lottie_time(3), 8.0);  // counted from the in point

  auto still = LottieAnimation::parse(lottie("10", "10", "30", "7", "7"));
  ASSERT_TRUE(still);
  EXPECT_EQ(still->duration_s(), 0.0);
  EXPECT_EQ(still->frame_count(), 1U);
  EXPECT_EQ(still->frame_index_at(12.5), 0U);

  // An out point before the in point is refused by the player itself.
  EXPECT_EQ(LottieAnimation::parse(lottie("10", "10", "30", "50", "20")).error(),
            DecodeError::open("lottie: the player could not read this composition"));
}

TEST(Lottie, RenderSizeFitsTheLongerSideIn512) {
  struct Case {
    const char* w;
    const char* h;
    std::uint32_t width;
    std::uint32_t height;
  };
  for (const Case& c : {Case{"1920", "1080", 512, 288}, Case{"100", "40", 100, 40}, Case{"1000", "1", 512, 1},
                        Case{"512", "512", 512, 512}, Case{"300", "1000", 154, 512}}) {
    auto anim = LottieAnimation::parse(lottie(c.w, c.h, "30", "0", "30"));
    ASSERT_TRUE(anim) << c.w << "x" << c.h << ": " << anim.error().message();
    EXPECT_EQ(anim->width(), c.width) << c.w << "x" << c.h;
    EXPECT_EQ(anim->height(), c.height) << c.w << "x" << c.h;
    EXPECT_EQ(anim->composition_width(), static_cast<std::uint32_t>(std::stoul(c.w)));
  }
}

TEST(Lottie, RendersTheShapeAtTheScaledSize) {
  auto anim = LottieAnimation::parse(lottie("1024", "512", "30", "0", "30"));
  ASSERT_TRUE(anim) << anim.error().message();
  auto frame = anim->render_frame(0);
  ASSERT_TRUE(frame) << frame.error().message();
  EXPECT_EQ(frame->width, 512U);
  EXPECT_EQ(frame->height, 256U);
  EXPECT_EQ(frame->pixels.size(), 512U * 256U * 4U);
  EXPECT_EQ(fixtures::pixel(*frame, 256, 128), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(fixtures::pixel(*frame, 3, 3), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
  auto last = anim->render_frame(5000);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->width, 512U);
}

TEST(Lottie, FrameIndexSelectsTheLottieTime) {
  // Opacity rises from 0 at the in point to 100 at the out point.
  auto anim = LottieAnimation::parse(lottie("20", "20", "60", "0", "90", true));
  ASSERT_TRUE(anim) << anim.error().message();
  auto alpha_at = [&](std::uint64_t index) {
    auto frame = anim->render_frame(index);
    EXPECT_TRUE(frame) << frame.error().message();
    return frame ? static_cast<int>(fixtures::pixel(*frame, 10, 10)[3]) : -1;
  };
  EXPECT_EQ(alpha_at(0), 0);
  EXPECT_NEAR(alpha_at(15), 128, 3);            // Lottie frame 45 of 90
  EXPECT_NEAR(alpha_at(29), 255 * 87 / 90, 3);  // Lottie frame 87
  const auto frame = anim->render_frame(15);
  ASSERT_TRUE(frame);
  EXPECT_EQ(fixtures::pixel(*frame, 10, 10)[0], 255);  // straight alpha: the colour stays pure red
}

TEST(Lottie, RefusalsWithExactTexts) {
  EXPECT_EQ(LottieAnimation::parse(lottie("100", "40", "0", "0", "90")).error(),
            DecodeError::decode("lottie: composition has a degenerate timebase"));
  EXPECT_EQ(LottieAnimation::parse(lottie("0", "40", "30", "0", "90")).error(),
            DecodeError::decode("lottie: composition has zero dimensions"));
  EXPECT_EQ(LottieAnimation::parse(R"({"w": 10, "h": )").error(),
            DecodeError::open("lottie: EOF while parsing a value at line 1 column 15"));
  EXPECT_EQ(LottieAnimation::parse("{\n  \"w\": nope}").error(),
            DecodeError::open("lottie: expected ident at line 2 column 9"));
  EXPECT_EQ(LottieAnimation::parse("[1, 2]").error(), DecodeError::open("lottie: the animation is not a JSON object"));
  EXPECT_EQ(LottieAnimation::parse(R"({"w": "wide"})").error(),
            DecodeError::open("lottie: member \"w\" is not a number"));
  EXPECT_EQ(LottieAnimation::parse(R"({"w": 10, "h": 10, "fr": 30, "ip": 0, "op": 10})").error().kind,
            DecodeError::Kind::Open);  // valid JSON, but no layers for the player

  std::string deep(300, '[');
  deep += std::string(300, ']');
  EXPECT_EQ(LottieAnimation::parse(R"({"layers":)" + deep + "}").error(),
            DecodeError::open("lottie: recursion limit exceeded at line 1 column 266"));
}

TEST(Lottie, LoadsFilesAndReportsMissingOnes) {
  fixtures::TempDir dir;
  const auto path = dir.write("box.json", std::string_view(lottie("64", "64", "25", "0", "50")));
  auto anim = LottieAnimation::load(path);
  ASSERT_TRUE(anim) << anim.error().message();
  EXPECT_EQ(anim->frame_count(), 40U);  // 2 s at 20 fps
  auto frame = anim->render_frame(39);
  ASSERT_TRUE(frame);
  EXPECT_EQ(fixtures::pixel(*frame, 32, 32), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));

  const auto with_bom = dir.write("bom.json", "\xEF\xBB\xBF" + lottie("8", "8", "10", "0", "10"));
  EXPECT_TRUE(LottieAnimation::load(with_bom));

  const auto missing = dir.path() / "missing.json";
  EXPECT_EQ(LottieAnimation::load(missing).error().message(),
            "source i/o error: " + missing.string() + ": No such file or directory");
  const auto latin1 = dir.write("bad.json", fixtures::Bytes{'{', '"', 0xE9, '"', ':', '1', '}'});
  EXPECT_EQ(LottieAnimation::load(latin1).error(), DecodeError::io(latin1.string() + ": file is not valid UTF-8 text"));
}

TEST(JsonScan, ReportsTopLevelNumbersAndRejectsBadSyntax) {
  using velmora::decoder::detail::scan_json;
  auto top = scan_json(R"({"w": 1.5e2, "h": -0, "nested": {"w": 7}, "s": "x\"y\u00e9", "a": [1, true, null]})");
  ASSERT_TRUE(top) << top.error();
  EXPECT_TRUE(top->is_object);
  EXPECT_EQ(top->numbers.at("w"), 150.0);
  EXPECT_EQ(top->numbers.size(), 2U);
  for (const char* bad : {"", "{", "{\"a\" 1}", "{\"a\":01}", "{\"a\":1,}", "[1 2]", "\"\x01\"", "{\"a\":\"\\x\"}",
                          "tru", "{} {}", "-", "1.", "1e"}) {
    EXPECT_FALSE(scan_json(bad)) << bad;
  }
}

}  // namespace
