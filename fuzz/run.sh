#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for a bounded
# time from its seed corpus. New inputs go to a scratch folder, so the seeds
# in the repository stay as they are; a crashing input is kept under
# build-fuzz/artifacts/.
#
#   fuzz/run.sh [seconds per target, default 60]
#
# Needs clang 16 or newer with its runtime (Debian: clang-16 libclang-rt-16-dev).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
build="${VELMORA_FUZZ_BUILD:-$root/build-fuzz}"
targets=(fuzz_bundle_manifest fuzz_project_reader fuzz_settings_splice fuzz_ai_streams fuzz_ai_tools)

pick_clang() {
  local candidate version
  for candidate in "${CXX_FUZZ:-}" clang++-19 clang++-18 clang++-17 clang++-16 clang++; do
    [[ -n "$candidate" ]] && command -v "$candidate" >/dev/null || continue
    version="$("$candidate" -dumpversion)"
    if (( ${version%%.*} >= 16 )); then
      echo "$candidate"
      return 0
    fi
  done
  echo "fuzz/run.sh: no clang++ 16 or newer found (apt-get install clang-16 libclang-rt-16-dev)" >&2
  return 1
}

cxx="$(pick_clang)"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
# -O1 with line tables: a crash still names file and line, and the build
# costs about a sixth less than -O2 with full debug information.
cmake -S "$root/fuzz" -B "$build" "${generator[@]}" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1" >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

# One fuzzer process per target, side by side: each uses a single core.
fuzz_one() {
  local target="$1" name seeds scratch log status=0
  name="${target#fuzz_}"
  seeds="$root/fuzz/corpus/$name"
  scratch="$(mktemp -d)"
  local -a dict=()
  [[ -f "$root/fuzz/$name.dict" ]] && dict=(-dict="$root/fuzz/$name.dict")
  # libFuzzer's progress lines go to a log; a failure prints its tail.
  log="$build/$target.log"
  "$build/$target" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" "$scratch" "$seeds" >"$log" 2>&1 || status=$?
  rm -rf "$scratch"
  return "$status"
}

mkdir -p "$build/artifacts"
echo "== ${targets[*]} for ${seconds}s each"
pids=()
for target in "${targets[@]}"; do
  fuzz_one "$target" &
  pids+=("$!")
done
status=0
for i in "${!targets[@]}"; do
  target="${targets[$i]}"
  if wait "${pids[$i]}"; then
    echo "$target: $(grep -E "^stat::number_of_executed_units" "$build/$target.log" || true)"
  else
    tail -n 40 "$build/$target.log" >&2
    echo "== $target FAILED" >&2
    status=1
  fi
done
exit "$status"
