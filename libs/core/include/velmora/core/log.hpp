#pragma once
// Structured logging: events with a level, a target (a module path such as
// "velmora_engine::engine"), a message and named fields, written one line per
// event to standard output and filtered by the VELMORA_LOG variable.
//
//   log::info("velmora_engine::engine", "project saved", {{"path", p}, {"bytes", n}});
//   VELMORA_LOG_DEBUG("velmora_engine::import", "probed media", {{"width", w}});
//
// The functions format their fields before the call; the macros check
// `log::enabled` first, so a disabled event costs no formatting at all.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "velmora/core/format.hpp"

namespace velmora::core::log {

// Ordered from the most verbose to the most severe.
enum class Level : std::uint8_t { Trace, Debug, Info, Warn, Error };

// "TRACE", "DEBUG", "INFO", "WARN", "ERROR".
[[nodiscard]] std::string_view level_name(Level level);
// Case-insensitive "trace" .. "error"; "off" is not a level.
[[nodiscard]] std::optional<Level> parse_level(std::string_view text);

namespace detail {
template <class T>
std::string field_value(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_same_v<T, float>) {
    return format_f32(value);
  } else if constexpr (std::is_same_v<T, double>) {
    return format_f64(value);
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string(std::string_view(value));
  } else if constexpr (std::is_same_v<T, std::filesystem::path>) {
    return value.string();
  } else {
    return fmt::format("{}", value);
  }
}
}  // namespace detail

// One named value of an event. Any fmt-formattable value is accepted and kept
// as text; floats use the shortest round-trip form of format_f32/format_f64.
struct Field {
  std::string name;
  std::string value;

  template <class T>
  Field(std::string_view field_name, const T& field_value)
      : name(field_name), value(detail::field_value(field_value)) {}

  friend bool operator==(const Field&, const Field&) = default;
};

struct Event {
  std::chrono::system_clock::time_point time;
  Level level = Level::Info;
  std::string target;
  std::string message;
  std::vector<Field> fields;

  // The value of the first field with this name.
  [[nodiscard]] std::optional<std::string_view> field(std::string_view name) const;
};

// Which events pass: a default threshold plus per-target thresholds.
class Filter {
 public:
  // "info" for every target.
  Filter() = default;

  // Comma-separated directives, each "level" (the default) or "target=level";
  // levels are case-insensitive and "off" disables. Blank directives are
  // skipped; a later directive for the same target replaces an earlier one.
  // Any invalid directive makes the whole filter text invalid.
  [[nodiscard]] static std::optional<Filter> parse(std::string_view text);

  // A target directive applies when its target equals the event's target or
  // is a prefix of it ending at a "::" boundary; the longest one wins.
  [[nodiscard]] bool enabled(Level level, std::string_view target) const;

  // The most verbose level any directive lets through; none when all is off.
  [[nodiscard]] std::optional<Level> most_verbose() const;

 private:
  // A threshold is the least severe level that passes; kOff passes nothing.
  static constexpr std::uint8_t kOff = 5;
  struct Directive {
    std::string target;
    std::uint8_t threshold;
  };
  std::uint8_t default_threshold_ = static_cast<std::uint8_t>(Level::Info);
  std::vector<Directive> directives_;  // longest target first
};

// The variable read by init_from_env.
inline constexpr const char* kFilterVariable = "VELMORA_LOG";

// Installs the filter from VELMORA_LOG; absent means "info". Returns false when
// the variable is set but does not parse; "info" is used then.
bool init_from_env();
// Installs the filter parsed from `text`, or "info" when it does not parse
// (and returns false).
bool set_filter(std::string_view text);

// Whether an event would be written or captured. Cheap when the level is
// below everything the filter lets through.
[[nodiscard]] bool enabled(Level level, std::string_view target);

// Writes the event (if the filter lets it through) and hands it to every live
// Capture. Callers normally check `enabled` first or use the wrappers below.
void emit(Level level, std::string_view target, std::string_view message, std::span<const Field> fields);
inline void emit(Level level, std::string_view target, std::string_view message,
                 std::initializer_list<Field> fields = {}) {
  emit(level, target, message, std::span<const Field>(fields.begin(), fields.size()));
}

inline void at(Level level, std::string_view target, std::string_view message,
               std::initializer_list<Field> fields = {}) {
  if (enabled(level, target)) emit(level, target, message, fields);
}
inline void trace(std::string_view target, std::string_view message, std::initializer_list<Field> fields = {}) {
  at(Level::Trace, target, message, fields);
}
inline void debug(std::string_view target, std::string_view message, std::initializer_list<Field> fields = {}) {
  at(Level::Debug, target, message, fields);
}
inline void info(std::string_view target, std::string_view message, std::initializer_list<Field> fields = {}) {
  at(Level::Info, target, message, fields);
}
inline void warn(std::string_view target, std::string_view message, std::initializer_list<Field> fields = {}) {
  at(Level::Warn, target, message, fields);
}
inline void error(std::string_view target, std::string_view message, std::initializer_list<Field> fields = {}) {
  at(Level::Error, target, message, fields);
}

// "2024-03-05T07:08:09.012345Z": UTC, RFC 3339, microseconds.
[[nodiscard]] std::string format_time(std::chrono::system_clock::time_point time);

// The output line of an event, without the line break:
//   <time> <LEVEL> <target>: <message> name=value name="a value"
// Control characters and backslashes in the message and target are escaped;
// a field value is quoted (with \" \\ \n \r \t \xNN escapes) when it is empty
// or holds a space, quote, '=', backslash or control character. The result
// never holds a line break.
[[nodiscard]] std::string format_line(const Event& event);

enum class Stdout : bool { Suppress, Keep };

// While alive, records every emitted event of every level and target, from any
// thread, whatever the filter says. With Stdout::Suppress (the default) nothing
// is written to standard output meanwhile.
class Capture {
 public:
  explicit Capture(Stdout output = Stdout::Suppress);
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  [[nodiscard]] std::vector<Event> events() const;
  // Events satisfying `pred`, in emission order.
  [[nodiscard]] std::vector<Event> find(const std::function<bool(const Event&)>& pred) const;
  // The first event with exactly this message.
  [[nodiscard]] std::optional<Event> first(std::string_view message) const;
  [[nodiscard]] bool contains(Level level, std::string_view target, std::string_view message) const;
  [[nodiscard]] std::size_t count(Level level) const;
  [[nodiscard]] std::size_t size() const;
  void clear();

 private:
  friend void emit(Level, std::string_view, std::string_view, std::span<const Field>);
  void record(const Event& event);

  Stdout output_;
  mutable std::mutex mutex_;
  std::vector<Event> events_;
};

}  // namespace velmora::core::log

// Logging that evaluates the message and fields only when the event is enabled.
// Fields go last as a braced list: VELMORA_LOG_INFO(target, "msg", {{"k", v}}).
#define VELMORA_LOG(level, target, message, ...)                                          \
  do {                                                                                    \
    if (::velmora::core::log::enabled((level), (target)))                                 \
      ::velmora::core::log::emit((level), (target), (message)__VA_OPT__(, ) __VA_ARGS__); \
  } while (false)
#define VELMORA_LOG_TRACE(target, message, ...) \
  VELMORA_LOG(::velmora::core::log::Level::Trace, target, message __VA_OPT__(, ) __VA_ARGS__)
#define VELMORA_LOG_DEBUG(target, message, ...) \
  VELMORA_LOG(::velmora::core::log::Level::Debug, target, message __VA_OPT__(, ) __VA_ARGS__)
#define VELMORA_LOG_INFO(target, message, ...) \
  VELMORA_LOG(::velmora::core::log::Level::Info, target, message __VA_OPT__(, ) __VA_ARGS__)
#define VELMORA_LOG_WARN(target, message, ...) \
  VELMORA_LOG(::velmora::core::log::Level::Warn, target, message __VA_OPT__(, ) __VA_ARGS__)
#define VELMORA_LOG_ERROR(target, message, ...) \
  VELMORA_LOG(::velmora::core::log::Level::Error, target, message __VA_OPT__(, ) __VA_ARGS__)
