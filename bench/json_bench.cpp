// Throughput of the JSON core on a project-sized document: 5,000 clips laid
// out like the project file (about 5 MB of pretty text), and the cost of one
// small document such as an assistant's tool call or a meta file.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velmora/core/json.hpp"

namespace {

namespace json = velmora::core::json;

struct Keyframe {
  std::int64_t t;
  float v;
};

struct Clip {
  std::uint64_t id = 0;
  std::uint64_t media = 0;
  std::int64_t source_start = 0;
  std::int64_t source_duration = 0;
  std::int64_t start = 0;
  std::int64_t duration = 0;
  std::optional<std::uint64_t> link;
  float x = 0, y = 0, scale = 1, rotation = 0;
  std::vector<Keyframe> opacity;
  std::string label;
  std::vector<std::int64_t> beats;
};

std::vector<Clip> make_clips(std::size_t n) {
  std::vector<Clip> clips(n);
  for (std::size_t i = 0; i < n; ++i) {
    Clip& c = clips[i];
    const auto k = static_cast<std::int64_t>(i);
    c.id = 1000 + i;
    c.media = 1 + i % 97;
    c.source_start = k * 7 % 500;
    c.source_duration = 48 + k % 300;
    c.start = k * 120;
    c.duration = c.source_duration;
    if (i % 3 == 0) c.link = 50'000 + i;
    c.x = static_cast<float>(i % 1920) * 0.37F;
    c.y = static_cast<float>(i % 1080) / 3.0F;
    c.scale = 1.0F + static_cast<float>(i % 10) * 0.05F;
    c.rotation = static_cast<float>(i % 360) - 180.0F;
    for (std::int64_t t = 0; t < (i % 4 == 0 ? 2 : 0); ++t)
      c.opacity.push_back({t * 12, 1.0F - static_cast<float>(t) * 0.21F});
    c.label = "Clip \xC3\xA9t\xC3\xA9 n\xC2\xB0" + std::to_string(i) + " \"take\" 2";
    for (std::int64_t b = 0; b < 3; ++b) c.beats.push_back(k + b * 24);
  }
  return clips;
}

void write_time(json::Writer& w, std::int64_t value) {
  w.begin_object();
  w.key("value");
  w.int_value(value);
  w.key("rate");
  w.begin_object();
  w.key("num");
  w.int_value(24);
  w.key("den");
  w.int_value(1);
  w.end_object();
  w.end_object();
}

void write_range(json::Writer& w, std::int64_t start, std::int64_t duration) {
  w.begin_object();
  w.key("start");
  write_time(w, start);
  w.key("duration");
  write_time(w, duration);
  w.end_object();
}

// The members after the transform, and the end of the clip object.
void write_tail(json::Writer& w, const Clip& c) {
  w.key("label");
  w.string_value(c.label);
  w.key("beats");
  w.begin_array();
  for (std::int64_t b : c.beats) w.int_value(b);
  w.end_array();
  w.end_object();
}

void write_clip(json::Writer& w, const Clip& c) {
  w.begin_object();
  w.key("id");
  w.uint_value(c.id);
  w.key("content");
  w.begin_object();
  w.key("Media");
  w.begin_object();
  w.key("media");
  w.uint_value(c.media);
  w.key("source");
  write_range(w, c.source_start, c.source_duration);
  w.end_object();
  w.end_object();
  w.key("timeline");
  write_range(w, c.start, c.duration);
  w.key("link");
  if (c.link)
    w.uint_value(*c.link);
  else
    w.null_value();
  w.key("transform");
  w.begin_object();
  w.key("position");
  w.begin_array();
  w.f32_value(c.x);
  w.f32_value(c.y);
  w.end_array();
  w.key("scale");
  w.f32_value(c.scale);
  w.key("rotation");
  w.f32_value(c.rotation);
  w.key("opacity");
  if (c.opacity.empty()) {
    w.f32_value(1.0F);
    w.end_object();
    write_tail(w, c);
    return;
  }
  w.begin_object();
  w.key("kf");
  w.begin_array();
  for (const Keyframe& k : c.opacity) {
    w.begin_object();
    w.key("t");
    w.int_value(k.t);
    w.key("v");
    w.f32_value(k.v);
    w.key("e");
    w.string_value("ease_in_out");
    w.end_object();
  }
  w.end_array();
  w.end_object();
  w.end_object();
  write_tail(w, c);
}

std::string write_document(const std::vector<Clip>& clips) {
  std::string out;
  out.reserve(6 << 20);
  json::Writer w(out);
  w.begin_object();
  w.key("schema");
  w.begin_object();
  w.key("version");
  w.uint_value(2);
  w.key("kind");
  w.string_value("velmora.project");
  w.end_object();
  w.key("clips");
  w.begin_array();
  for (const Clip& c : clips) {
    w.begin_array();
    w.uint_value(c.id);
    write_clip(w, c);
    w.end_array();
  }
  w.end_array();
  w.end_object();
  out += '\n';
  return out;
}

const std::vector<Clip>& clips() {
  static const std::vector<Clip> c = make_clips(5000);
  return c;
}

const std::string& document() {
  static const std::string d = write_document(clips());
  return d;
}

json::Result<std::int64_t> read_time_value(const json::Value& v) {
  static constexpr json::Field kFields[] = {{"value", true}, {"rate", true}};
  std::int64_t value = 0;
  auto r =
      json::read_record(v, "RationalTime", kFields, [&](std::size_t f, const json::Value& x) -> json::Result<void> {
        if (f == 0) return json::store(value, json::read_i64(x));
        return {};
      });
  if (!r) return std::unexpected(r.error());
  return value;
}

json::Result<float> read_transform_scale(const json::Value& v) {
  static constexpr json::Field kFields[] = {{"position"}, {"scale"}, {"rotation"}, {"opacity"}};
  float scale = 1.0F;
  auto r = json::read_record(v, "AnimatedTransform", kFields,
                             [&](std::size_t f, const json::Value& x) -> json::Result<void> {
                               if (f == 1) return json::store(scale, json::read_f32(x));
                               return {};
                             });
  if (!r) return std::unexpected(r.error());
  return scale;
}

json::Result<Clip> read_clip(const json::Value& v) {
  static constexpr json::Field kFields[] = {{"id", true},  {"content", true}, {"timeline", true}, {"link"},
                                            {"transform"}, {"label"},         {"beats"}};
  static constexpr json::Field kRange[] = {{"start", true}, {"duration", true}};
  Clip c;
  auto r = json::read_record(v, "Clip", kFields, [&](std::size_t f, const json::Value& x) -> json::Result<void> {
    switch (f) {
      case 0: return json::store(c.id, json::read_u64(x));
      case 2:
        return json::read_record(x, "TimeRange", kRange, [&](std::size_t g, const json::Value& t) {
          return g == 0 ? json::store(c.start, read_time_value(t)) : json::store(c.duration, read_time_value(t));
        });
      case 3: return json::store(c.link, json::read_optional(x, json::read_u64));
      case 4: return json::store(c.scale, read_transform_scale(x));
      case 5: return json::store(c.label, json::read_string(x));
      case 6: return json::store(c.beats, json::read_seq(x, json::read_i64));
      default: return {};
    }
  });
  if (!r) return std::unexpected(r.error());
  return c;
}

// The load road: map every clip record out of the tree.
json::Result<std::vector<std::pair<std::uint64_t, Clip>>> read_clips(const json::Value& doc) {
  const json::Value* list = doc.find("clips");
  if (list == nullptr) return std::unexpected(json::missing_field("clips"));
  return json::read_seq(*list,
                        [](const json::Value& pair) { return json::read_pair(pair, json::read_u64, read_clip); });
}

void BM_Parse(benchmark::State& state) {
  const std::string& text = document();
  for (auto _ : state) {
    auto v = json::parse(text);
    benchmark::DoNotOptimize(v);
    if (!v) state.SkipWithError("parse failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
  state.counters["doc_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

// 231 bytes: what the assistant's stream and the meta and chat files parse
// many times a second.
constexpr std::string_view kSmallDocument =
    R"({"id":"call_7f3a9c21b","type":"function","name":"split_clip","arguments":{"clip_id":42,"at":{"value":1200,)"
    R"("rate":{"num":24,"den":1}},"ripple":false},"status":"pending","created_at":"2024-05-14T09:31:07Z",)"
    R"("tags":["edit","timeline"]})";
static_assert(kSmallDocument.size() == 231);

void BM_ParseSmall(benchmark::State& state) {
  for (auto _ : state) {
    auto v = json::parse(kSmallDocument);
    benchmark::DoNotOptimize(v);
    if (!v) state.SkipWithError("parse failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(kSmallDocument.size()));
}
BENCHMARK(BM_ParseSmall)->Unit(benchmark::kMicrosecond);

void BM_ParseAndReadRecords(benchmark::State& state) {
  const std::string& text = document();
  for (auto _ : state) {
    auto v = json::parse(text);
    if (!v) state.SkipWithError("parse failed");
    auto c = read_clips(*v);
    if (!c || c->size() != 5000) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(c);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseAndReadRecords)->Unit(benchmark::kMillisecond);

void BM_WriteRecordsPretty(benchmark::State& state) {
  const auto& c = clips();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = write_document(c);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteRecordsPretty)->Unit(benchmark::kMillisecond);

void BM_WriteTreePretty(benchmark::State& state) {
  const json::Value tree = *json::parse(document());
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto out = json::to_pretty(tree);
    bytes = out->size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteTreePretty)->Unit(benchmark::kMillisecond);

void BM_WriteTreeCompact(benchmark::State& state) {
  const json::Value tree = *json::parse(document());
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto out = json::to_compact(tree);
    bytes = out->size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteTreeCompact)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
