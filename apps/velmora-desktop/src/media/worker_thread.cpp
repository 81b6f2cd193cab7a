#include "media/worker_thread.hpp"

#include <system_error>

#include "worker/thread_name.hpp"

namespace velmora::media {

WorkerThread::~WorkerThread() {
  if (thread_.joinable()) (void)join_within(std::chrono::seconds(2));
}

std::expected<WorkerThread, std::string> WorkerThread::start(std::string name, std::function<void()> body) {
  WorkerThread out;
  std::promise<void> done;
  out.finished_ = done.get_future();
  try {
    out.thread_ = std::thread([name = std::move(name), body = std::move(body), done = std::move(done)]() mutable {
      worker::set_current_thread_name(name);
      body();
      done.set_value();
    });
  } catch (const std::system_error& error) {
    return std::unexpected(std::string(error.what()));
  }
  return out;
}

bool WorkerThread::join_within(std::chrono::milliseconds budget) {
  if (!thread_.joinable()) return true;
  if (finished_.wait_for(budget) == std::future_status::ready) {
    thread_.join();
    return true;
  }
  thread_.detach();
  return false;
}

}  // namespace velmora::media
