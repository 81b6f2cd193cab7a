#pragma once
// A UI callback's handler slot. The handler is copied out before it runs, so a
// handler that installs another handler (or is replaced by one it triggers)
// finishes with the function it started as.

#include <functional>
#include <utility>

namespace velmora::ui {

template <class Signature>
class Callback;

template <class R, class... Args>
class Callback<R(Args...)> {
 public:
  using Handler = std::function<R(Args...)>;

  void install(Handler handler) { handler_ = std::move(handler); }
  [[nodiscard]] bool installed() const { return static_cast<bool>(handler_); }

  // Without a handler: nothing runs and the result type's default comes back.
  template <class... CallArgs>
  R call(CallArgs&&... args) const {
    const Handler handler = handler_;
    if (!handler) return R();
    return handler(std::forward<CallArgs>(args)...);
  }

 private:
  Handler handler_;
};

}  // namespace velmora::ui
