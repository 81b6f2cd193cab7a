#pragma once
// Bringing files into the project: imports into the media pool, and files
// dropped from the desktop, which land on the timeline as one undo step when
// dropped there.

#include <filesystem>
#include <optional>
#include <vector>

#include "worker/state.hpp"

namespace velmora::worker {

RpcResult<ImportMediaRpcResult> import_media_rpc_and_publish(engine::Engine& engine, const std::filesystem::path& path,
                                                             UiSink* ui);
void import_and_publish(WorkerState& state, const std::filesystem::path& path);
void drop_files_and_publish(WorkerState& state, const std::vector<std::filesystem::path>& paths,
                            std::optional<msg::DropTarget> target);

// A media of `duration` frames at `media_rate` measured in ticks of
// `timeline_rate`: rounded half away from zero, at least 1; 1 for unusable rates.
std::int64_t drop_length_ticks(std::int64_t duration, core::Rational media_rate, core::Rational timeline_rate);

// The default track creation for a drop row (rows count from the top).
std::expected<models::TrackId, std::string> create_track_for_row(engine::Engine& engine, models::TrackKind kind,
                                                                 std::int64_t row);

}  // namespace velmora::worker
