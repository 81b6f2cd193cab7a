#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "velmora/core/channel.hpp"

namespace velmora::core {
namespace {

using namespace std::chrono_literals;

TEST(Channel, DeliversInOrderThenDisconnects) {
  auto [tx, rx] = channel<int>();
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(tx.send(i).has_value());
  {
    auto done = std::move(tx);  // the only sender goes away with messages queued
  }
  for (int i = 0; i < 100; ++i) {
    auto v = rx.recv();
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(*v, i);
  }
  EXPECT_EQ(rx.recv().error(), RecvError::Disconnected);
  EXPECT_EQ(rx.try_recv().error(), TryRecvError::Disconnected);
  EXPECT_EQ(rx.recv_timeout(1ms).error(), RecvTimeoutError::Disconnected);
}

TEST(Channel, ManyProducersLoseNothing) {
  constexpr int kProducers = 8;
  constexpr int kPerProducer = 2000;
  auto [tx, rx] = channel<std::pair<int, int>>();
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([p, sender = tx] mutable {
      for (int i = 0; i < kPerProducer; ++i) ASSERT_TRUE(sender.send({p, i}).has_value());
    });
  }
  { auto drop = std::move(tx); }

  std::vector<int> next(kProducers, 0);
  int received = 0;
  while (auto msg = rx.recv()) {
    auto [p, i] = *msg;
    EXPECT_EQ(i, next[static_cast<std::size_t>(p)]++) << "producer " << p;
    ++received;
  }
  for (auto& t : producers) t.join();
  EXPECT_EQ(received, kProducers * kPerProducer);
}

TEST(Channel, CopiedSendersKeepItConnected) {
  auto [tx, rx] = channel<int>();
  std::optional<Sender<int>> copy(tx);
  { auto drop = std::move(tx); }
  EXPECT_EQ(rx.try_recv().error(), TryRecvError::Empty);
  ASSERT_TRUE(copy->send(5).has_value());
  copy.reset();
  EXPECT_EQ(rx.recv().value(), 5);
  EXPECT_EQ(rx.recv().error(), RecvError::Disconnected);
}

TEST(Channel, AssigningASenderReleasesItsOldChannel) {
  auto [tx_a, rx_a] = channel<int>();
  auto [tx_b, rx_b] = channel<int>();
  tx_b = tx_a;  // channel b has no sender left
  EXPECT_EQ(rx_b.try_recv().error(), TryRecvError::Disconnected);
  ASSERT_TRUE(tx_b.send(1).has_value());
  EXPECT_EQ(rx_a.recv().value(), 1);
  tx_a = std::move(tx_b);
  EXPECT_EQ(rx_a.try_recv().error(), TryRecvError::Empty);
}

TEST(Channel, BlockedReceiverWakesWhenLastSenderGoes) {
  auto [tx, rx] = channel<int>();
  std::optional<std::expected<int, RecvError>> result;
  std::thread consumer([&, r = std::move(rx)] mutable { result = r.recv(); });
  std::this_thread::sleep_for(5ms);
  { auto drop = std::move(tx); }
  consumer.join();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->error(), RecvError::Disconnected);
}

TEST(Channel, SendFailsOnceReceiverIsGoneAndReturnsTheValue) {
  auto [tx, rx] = channel<std::unique_ptr<int>>();
  { auto drop = std::move(rx); }
  auto value = std::make_unique<int>(42);
  int* raw = value.get();
  auto sent = tx.send(std::move(value));
  ASSERT_FALSE(sent.has_value());
  EXPECT_EQ(sent.error().value.get(), raw);

  auto tried = tx.try_send(std::make_unique<int>(1));
  ASSERT_FALSE(tried.has_value());
  EXPECT_EQ(tried.error().kind, TrySendError<std::unique_ptr<int>>::Kind::Disconnected);
  EXPECT_EQ(*tried.error().value, 1);
}

TEST(Channel, DroppingReceiverReleasesQueuedMessages) {
  // A request carrying a reply sender: when the serving side goes away, the
  // requester must see the reply channel disconnect instead of waiting forever.
  struct Request {
    Sender<int> reply;
  };
  auto [req_tx, req_rx] = channel<Request>();
  auto [reply_tx, reply_rx] = channel<int>();
  ASSERT_TRUE(req_tx.send(Request{reply_tx}).has_value());
  { auto drop = std::move(reply_tx); }
  { auto drop = std::move(req_rx); }
  EXPECT_EQ(reply_rx.recv_timeout(10s).error(), RecvTimeoutError::Disconnected);
}

TEST(Channel, ClosingEndsItWhileOtherSendersRemain) {
  auto [tx, rx] = channel<int>();
  const Sender<int> other = tx;  // a sender the closer does not own
  ASSERT_TRUE(tx.send(1).has_value());
  std::vector<std::expected<int, RecvError>> got;
  std::thread consumer([&, r = std::move(rx)] mutable {
    got.push_back(r.recv());  // what was queued is still delivered
    got.push_back(r.recv());  // blocks until the close
  });
  std::this_thread::sleep_for(5ms);
  tx.close();
  consumer.join();
  ASSERT_EQ(got.size(), 2U);
  EXPECT_EQ(got[0].value(), 1);
  EXPECT_EQ(got[1].error(), RecvError::Disconnected);

  Sender<int> copy = other;
  EXPECT_EQ(copy.send(2).error().value, 2);
  EXPECT_EQ(copy.try_send(3).error().kind, TrySendError<int>::Kind::Disconnected);
}

TEST(Channel, ClosingFailsABlockedBoundedSender) {
  auto [tx, rx] = bounded<int>(1);
  ASSERT_TRUE(tx.send(1).has_value());
  std::optional<bool> sent;
  std::thread producer([&, s = tx] mutable { sent = s.send(2).has_value(); });
  std::this_thread::sleep_for(5ms);
  tx.close();
  producer.join();
  EXPECT_EQ(sent, false);
  EXPECT_EQ(rx.recv_timeout(1ms).value(), 1);
  EXPECT_EQ(rx.recv_timeout(1ms).error(), RecvTimeoutError::Disconnected);
}

struct SelfMsg {
  std::optional<Sender<SelfMsg>> back;
};

TEST(Channel, QueuedMessageMayOwnASenderOfItsOwnChannel) {
  auto [tx, rx] = channel<SelfMsg>();
  ASSERT_TRUE(tx.send(SelfMsg{tx}).has_value());
  { auto drop = std::move(tx); }
  { auto drop = std::move(rx); }  // must not deadlock destroying the queued sender
  SUCCEED();
}

TEST(Channel, TimeoutsAndDeadlines) {
  auto [tx, rx] = channel<int>();
  EXPECT_EQ(rx.try_recv().error(), TryRecvError::Empty);
  EXPECT_EQ(rx.recv_timeout(5ms).error(), RecvTimeoutError::Timeout);
  EXPECT_EQ(rx.recv_timeout(-5ms).error(), RecvTimeoutError::Timeout);
  EXPECT_EQ(rx.recv_deadline(std::chrono::steady_clock::now() + 5ms).error(), RecvTimeoutError::Timeout);
  EXPECT_EQ(rx.recv_deadline(std::chrono::system_clock::now() + 5ms).error(), RecvTimeoutError::Timeout);

  // A message already waiting is taken even when the deadline has passed.
  ASSERT_TRUE(tx.send(1).has_value());
  EXPECT_EQ(rx.recv_deadline(std::chrono::steady_clock::now() - 1s).value(), 1);
  ASSERT_TRUE(tx.send(2).has_value());
  EXPECT_EQ(rx.recv_timeout(0ms).value(), 2);

  // Timeouts too long for a deadline neither overflow nor time out.
  ASSERT_TRUE(tx.send(3).has_value());
  EXPECT_EQ(rx.recv_timeout(std::chrono::hours::max()).value(), 3);
  ASSERT_TRUE(tx.send(4).has_value());
  EXPECT_EQ(rx.recv_timeout(std::chrono::nanoseconds::max()).value(), 4);

  // A message arriving while waiting ends the wait.
  std::thread producer([sender = tx] mutable {
    std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(sender.send(5).has_value());
  });
  EXPECT_EQ(rx.recv_timeout(10s).value(), 5);
  producer.join();

  { auto drop = std::move(tx); }
  EXPECT_EQ(rx.recv_timeout(std::chrono::hours::max()).error(), RecvTimeoutError::Disconnected);
  EXPECT_EQ(rx.recv_deadline(std::chrono::steady_clock::now() + 1s).error(), RecvTimeoutError::Disconnected);
}

TEST(Channel, BoundedSendWaitsWhileFull) {
  auto [tx, rx] = bounded<int>(1);
  ASSERT_TRUE(tx.send(1).has_value());
  auto full = tx.try_send(2);
  ASSERT_FALSE(full.has_value());
  EXPECT_EQ(full.error().kind, TrySendError<int>::Kind::Full);
  EXPECT_EQ(full.error().value, 2);

  std::atomic<bool> second_sent{false};
  std::thread producer([&, sender = tx] mutable {
    ASSERT_TRUE(sender.send(2).has_value());
    second_sent = true;
  });
  std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(second_sent.load());  // still blocked: the slot is taken
  EXPECT_EQ(rx.recv().value(), 1);
  EXPECT_EQ(rx.recv().value(), 2);
  producer.join();
  EXPECT_TRUE(second_sent.load());
}

TEST(Channel, BoundedNeverHoldsMoreThanItsCapacity) {
  constexpr std::size_t kCapacity = 3;
  constexpr int kMessages = 2000;
  auto [tx, rx] = bounded<int>(kCapacity);
  std::atomic<int> sent{0};
  std::thread producer([&, sender = std::move(tx)] mutable {
    for (int i = 0; i < kMessages; ++i) {
      ASSERT_TRUE(sender.send(i).has_value());
      sent.fetch_add(1);
    }
  });
  for (int received = 0; received < kMessages; ++received) {
    // Completed sends never run more than the capacity ahead of what was taken.
    EXPECT_LE(sent.load(), received + static_cast<int>(kCapacity));
    EXPECT_EQ(rx.recv().value(), received);
  }
  producer.join();
  EXPECT_EQ(rx.recv().error(), RecvError::Disconnected);
}

TEST(Channel, BoundedOfZeroActsAsOne) {
  auto [tx, rx] = bounded<int>(0);
  EXPECT_TRUE(tx.try_send(1).has_value());
  EXPECT_EQ(tx.try_send(2).error().kind, TrySendError<int>::Kind::Full);
  EXPECT_EQ(rx.recv().value(), 1);
}

TEST(Channel, DroppingReceiverFailsBlockedBoundedSender) {
  auto [tx, rx] = bounded<std::unique_ptr<int>>(1);
  ASSERT_TRUE(tx.send(std::make_unique<int>(1)).has_value());
  std::optional<std::expected<void, SendError<std::unique_ptr<int>>>> result;
  std::thread producer([&, sender = tx] mutable { result = sender.send(std::make_unique<int>(2)); });
  std::this_thread::sleep_for(5ms);
  { auto drop = std::move(rx); }
  producer.join();
  ASSERT_TRUE(result.has_value());
  ASSERT_FALSE(result->has_value());
  EXPECT_EQ(*result->error().value, 2);
}

TEST(Channel, MoveOnlyPayloadAndMovedHandles) {
  auto [tx, rx] = channel<std::unique_ptr<int>>();
  ASSERT_TRUE(tx.send(std::make_unique<int>(1)).has_value());
  ASSERT_TRUE(tx.send(std::make_unique<int>(2)).has_value());
  ASSERT_TRUE(tx.send(std::make_unique<int>(3)).has_value());

  Receiver<std::unique_ptr<int>> moved = std::move(rx);
  EXPECT_EQ(rx.try_recv().error(), TryRecvError::Disconnected);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(*moved.recv().value(), 1);
  EXPECT_EQ(*moved.try_recv().value(), 2);
  EXPECT_EQ(*moved.recv_timeout(1s).value(), 3);

  Sender<std::unique_ptr<int>> moved_tx = std::move(tx);
  EXPECT_FALSE(tx.send(std::make_unique<int>(4)).has_value());  // NOLINT(bugprone-use-after-move)
  ASSERT_TRUE(moved_tx.send(std::make_unique<int>(5)).has_value());
  EXPECT_EQ(*moved.recv().value(), 5);
}

}  // namespace
}  // namespace velmora::core
