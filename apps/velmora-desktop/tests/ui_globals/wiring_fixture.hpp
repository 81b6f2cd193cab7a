#pragma once
// The handlers' tests keep the preview worker's receiving end: a callback is
// invoked and the requests it queued are taken off in order.

#include <vector>

#include "velmora/core/channel.hpp"
#include "worker/handle.hpp"

namespace velmora::ui::testing {

struct WorkerInbox {
  WorkerInbox() {
    auto [tx, rx] = core::channel<worker::WorkerMsg>();
    handle.emplace(std::move(tx));
    receiver.emplace(std::move(rx));
  }
  // Every request queued so far, in order.
  std::vector<worker::WorkerMsg> drain() {
    std::vector<worker::WorkerMsg> out;
    while (auto next = receiver->try_recv()) out.push_back(std::move(*next));
    return out;
  }
  std::optional<worker::WorkerHandle> handle;
  std::optional<core::Receiver<worker::WorkerMsg>> receiver;
};

}  // namespace velmora::ui::testing
