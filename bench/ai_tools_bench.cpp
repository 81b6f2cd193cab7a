// The edit tools: building the catalogue sent with every model request, and
// reading a typical tool call once its arguments are parsed.

#include <benchmark/benchmark.h>

#include <cstddef>

#include "velmora/ai/tools/catalogue.hpp"
#include "velmora/ai/tools/wire_command.hpp"
#include "velmora/core/json_parse.hpp"
#include "velmora/core/json_write.hpp"

namespace {

using namespace velmora;

void BM_ToolSpecs(benchmark::State& state) {
  std::size_t compact_bytes = 0;
  for (auto _ : state) {
    auto specs = ai::wire::tool_specs();
    benchmark::DoNotOptimize(specs.data());
  }
  // The size of what goes out with every request: names, descriptions and parameters.
  for (const auto& tool : ai::wire::tool_specs()) {
    compact_bytes += tool.name.size() + tool.description.size() + core::json::to_compact(tool.parameters)->size();
  }
  state.counters["compact_bytes"] = static_cast<double>(compact_bytes);
}
BENCHMARK(BM_ToolSpecs)->Unit(benchmark::kMicrosecond);

// A call the model makes often: a keyframe with an effect parameter and an easing.
constexpr std::string_view kTypicalCall =
    R"({"clip": 4182, "param": {"effect": {"index": 0, "param": "radius"}}, "at": 12.5, "value": 8,
        "easing": {"bezier": {"points": [0.25, 0.1, 0.25, 1.0]}}})";

// The arguments are copied in every iteration (the call takes its value over);
// the copy of this small document is part of the figure.
void BM_FromToolCall(benchmark::State& state) {
  const auto parsed = core::json::parse(kTypicalCall).value();
  for (auto _ : state) {
    auto command = ai::wire::WireCommand::from_tool_call("set_param_keyframe", parsed);
    benchmark::DoNotOptimize(command);
  }
}
BENCHMARK(BM_FromToolCall);

void BM_FromToolCallRefused(benchmark::State& state) {
  const auto parsed = core::json::parse(R"({"clip": 4, "param": "Position", "at": 1})").value();
  for (auto _ : state) {
    auto command = ai::wire::WireCommand::from_tool_call("set_param_keyframe", parsed);
    benchmark::DoNotOptimize(command);
  }
}
BENCHMARK(BM_FromToolCallRefused);

}  // namespace

BENCHMARK_MAIN();
