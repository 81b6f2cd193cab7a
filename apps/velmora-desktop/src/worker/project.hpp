#pragma once
// Session requests on the preview worker thread: new, open and save, the
// common completion after a project replacement, template application,
// relinking and media removal. Requesters get detailed texts; the user sees
// short sentences published as the session error.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "worker/state.hpp"

namespace velmora::worker {

struct SessionReplacementError {
  std::string detail;
  std::string user_message;
  bool session_replaced = false;
};

void register_media_with_workers(const models::MediaSource& media, UiSink& ui);
std::uint64_t missing_media_count(const models::Project& project);

// Saves a bound, dirty session before it is replaced; a failure refuses the
// replacement with the save's text.
std::expected<void, std::string> save_before_replacement(engine::Engine& engine, Drafts* drafts);

std::expected<NewProjectRpcResult, SessionReplacementError> new_project_core(engine::Engine& engine, Drafts* drafts);
std::expected<OpenProjectRpcResult, SessionReplacementError> open_project_core(engine::Engine& engine,
                                                                               std::filesystem::path path,
                                                                               Drafts* drafts);
std::expected<OpenProjectRpcResult, SessionReplacementError> apply_template_core(
    engine::Engine& engine, std::filesystem::path path, std::vector<commands::TemplatePick> picks, Drafts* drafts);

template <class T>
RpcResult<T> complete_session_replacement(engine::Engine& engine, UiSink* ui,
                                          std::expected<T, SessionReplacementError> outcome, bool report);

void new_project_and_publish(WorkerState& state);
void open_project_and_publish(WorkerState& state, std::filesystem::path path);
void apply_template_and_publish(WorkerState& state, std::filesystem::path path,
                                std::vector<commands::TemplatePick> picks);

RpcResult<SaveProjectRpcResult> save_project_rpc_and_publish(engine::Engine& engine,
                                                             std::optional<std::filesystem::path> path, UiSink* ui,
                                                             Drafts* drafts);
void save_project_and_publish(WorkerState& state, std::optional<std::filesystem::path> path);

RpcResult<RelinkMediaRpcResult> relink_media_rpc_and_publish(engine::Engine& engine, const std::string& media,
                                                             std::filesystem::path path, UiSink* ui);
RpcResult<RelinkFolderRpcResult> relink_folder_rpc_and_publish(engine::Engine& engine, std::filesystem::path folder,
                                                               UiSink* ui);
void relink_folder_and_publish(WorkerState& state, std::filesystem::path folder);

void remove_media_and_publish(WorkerState& state, const std::string& media, bool with_clips);

}  // namespace velmora::worker
