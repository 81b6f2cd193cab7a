#pragma once
// The window's UI globals: created together, in slot order, and living as
// long as the window. Code outside the UI reaches a global through the holder
// on the UI thread (`get`), or hands a weak handle to other threads
// (`as_weak`) that only the UI thread can upgrade.

#include <array>
#include <memory>
#include <thread>

#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace velmora::ui {

inline constexpr int kGlobalSlots = 32;
// Slot 30 is the standard widgets' palette: it carries none of our data and
// no global of ours lives there.
inline constexpr int kPaletteSlot = 30;

// A weak reference to a global that yields it only on the thread that made
// the reference, and only while the global exists.
template <class G>
class WeakGlobal {
 public:
  WeakGlobal() = default;
  explicit WeakGlobal(G* global) : global_(global), thread_(std::this_thread::get_id()) {}

  [[nodiscard]] G* upgrade() const {
    if (std::this_thread::get_id() != thread_) return nullptr;
    return global_.data();
  }

 private:
  QPointer<G> global_;
  std::thread::id thread_;
};

class GlobalHolder {
 public:
  GlobalHolder();
  ~GlobalHolder();
  GlobalHolder(const GlobalHolder&) = delete;
  GlobalHolder& operator=(const GlobalHolder&) = delete;

  template <class G>
  [[nodiscard]] G& get() const {
    return *static_cast<G*>(slots_.at(G::kSlot).object);
  }
  template <class G>
  [[nodiscard]] WeakGlobal<G> as_weak() const {
    return WeakGlobal<G>(&get<G>());
  }

  [[nodiscard]] QObject* slot(int index) const { return slots_.at(index).object; }
  [[nodiscard]] const char* slot_name(int index) const { return slots_.at(index).name; }

  // Registers every global as a QML singleton of module "Velmora" under its
  // name, and the record types QML meets; must run before any QML that uses
  // them is loaded. Registration is process-wide, so only the first holder
  // that asks is registered: false for every later one.
  bool register_with_qml() const;

 private:
  struct Slot {
    QObject* object = nullptr;
    const char* name = nullptr;
    void (*register_fn)(QObject*, const char*) = nullptr;
  };
  template <class G>
  void make();

  std::array<Slot, kGlobalSlots> slots_{};
  std::array<std::unique_ptr<QObject>, kGlobalSlots> owned_;
};

}  // namespace velmora::ui
