#include "text_effect.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velmora::models {
namespace {

struct StrokeRow {
  Rgba rgba;
  float width;
};
struct ShadowRow {
  Rgba rgba;
  float blur;
  float distance;
};
struct PresetRow {
  const char* id;
  const char* label;
  std::optional<StrokeRow> stroke;
  std::optional<ShadowRow> shadow;
};

TEST(TextEffectSpec, CatalogueInListOrder) {
  const PresetRow rows[] = {
      {"neon", "Neon", StrokeRow{{57, 255, 20, 255}, 4.0F}, ShadowRow{{57, 255, 20, 200}, 0.35F, 0.0F}},
      {"shadow", "Shadow", std::nullopt, ShadowRow{{0, 0, 0, 230}, 0.15F, 8.0F}},
      {"outline", "Outline", StrokeRow{{0, 0, 0, 255}, 8.0F}, std::nullopt},
      {"glow", "Glow", std::nullopt, ShadowRow{{255, 255, 255, 220}, 0.4F, 0.0F}},
      {"retro", "Retro", StrokeRow{{255, 140, 60, 255}, 5.0F}, ShadowRow{{120, 40, 160, 255}, 0.05F, 10.0F}},
      {"chrome", "Chrome", StrokeRow{{230, 230, 240, 255}, 3.0F}, ShadowRow{{40, 60, 90, 200}, 0.2F, 6.0F}},
  };
  const auto specs = text_effect_specs();
  ASSERT_EQ(specs.size(), std::size(rows));
  for (std::size_t i = 0; i < specs.size(); ++i) {
    const TextEffectSpec& s = specs[i];
    const PresetRow& r = rows[i];
    EXPECT_EQ(s.id, r.id);
    EXPECT_EQ(s.label, r.label);
    EXPECT_FALSE(s.background) << r.id;
    ASSERT_EQ(s.stroke.has_value(), r.stroke.has_value()) << r.id;
    if (r.stroke) {
      EXPECT_EQ(s.stroke->rgba, Param<Rgba>::constant(r.stroke->rgba)) << r.id;
      EXPECT_EQ(s.stroke->width, Param<float>::constant(r.stroke->width)) << r.id;
    }
    ASSERT_EQ(s.shadow.has_value(), r.shadow.has_value()) << r.id;
    if (r.shadow) {
      EXPECT_EQ(s.shadow->rgba, Param<Rgba>::constant(r.shadow->rgba)) << r.id;
      EXPECT_EQ(s.shadow->blur, Param<float>::constant(r.shadow->blur)) << r.id;
      EXPECT_EQ(s.shadow->distance, Param<float>::constant(r.shadow->distance)) << r.id;
    }
    // A style that takes the preset over stays valid.
    TextStyle style;
    style.stroke = s.stroke;
    style.shadow = s.shadow;
    style.background = s.background;
    EXPECT_TRUE(style.validate()) << r.id;
  }
}

TEST(TextEffectSpec, LookupIsByExactId) {
  for (const TextEffectSpec& entry : text_effect_specs()) EXPECT_EQ(text_effect_spec(entry.id), &entry);
  for (const char* miss : {"Neon", "neon ", " neon", "NEON", "neo", "", "glow\n", "Shadow"}) {
    EXPECT_EQ(text_effect_spec(miss), nullptr) << '"' << miss << '"';
  }
  EXPECT_EQ(text_effect_spec(std::string("retro\0x", 7)), nullptr);
}

}  // namespace
}  // namespace velmora::models
