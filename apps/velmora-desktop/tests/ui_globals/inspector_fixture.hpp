#pragma once
// The inspector handlers' tests: the one request a callback queued.

#include <stdexcept>
#include <utility>

#include "wiring_fixture.hpp"

namespace velmora::ui::testing {

// The only request queued since the last drain; a test that got anything
// else fails by exception.
template <class M>
M sent_one(WorkerInbox& inbox) {
  auto sent = inbox.drain();
  if (sent.size() != 1U || !sent[0].is<M>()) throw std::runtime_error("not exactly one request of the kind");
  return std::move(*sent[0].get_if<M>());
}

}  // namespace velmora::ui::testing
