#include "velmora/core/log.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <shared_mutex>

namespace velmora::core::log {
namespace {

constexpr std::string_view kLevelNames[] = {"TRACE", "DEBUG", "INFO", "WARN", "ERROR"};

std::uint8_t rank(Level level) { return static_cast<std::uint8_t>(level); }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// A module path: "::"-separated components, none empty, no blanks or ':' inside.
bool valid_target(std::string_view target) {
  if (target.empty()) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t sep = target.find("::", start);
    const std::string_view component = target.substr(start, sep == std::string_view::npos ? sep : sep - start);
    if (component.empty()) return false;
    for (char c : component) {
      if (c == ':' || c == '=' || c == ',' || is_space(c) || static_cast<unsigned char>(c) < 0x20) return false;
    }
    if (sep == std::string_view::npos) return true;
    start = sep + 2;
  }
}

// A level or "off" as a threshold.
std::optional<std::uint8_t> parse_threshold(std::string_view text, std::uint8_t off) {
  if (iequals(text, "off")) return off;
  if (auto level = parse_level(text)) return rank(*level);
  return std::nullopt;
}

bool target_matches(std::string_view directive, std::string_view target) {
  if (!target.starts_with(directive)) return false;
  return target.size() == directive.size() || target.substr(directive.size()).starts_with("::");
}

class Registry {
 public:
  static Registry& get() {
    static Registry registry;
    return registry;
  }

  void set(Filter filter) {
    const auto most = filter.most_verbose();
    std::unique_lock lock(filter_mutex_);
    filter_ = std::move(filter);
    most_verbose_.store(most ? rank(*most) : kNothing, std::memory_order_relaxed);
  }

  bool enabled(Level level, std::string_view target) const {
    if (captures_.load(std::memory_order_relaxed) > 0) return true;
    return passes(level, target);
  }

  bool passes(Level level, std::string_view target) const {
    if (rank(level) < most_verbose_.load(std::memory_order_relaxed)) return false;
    std::shared_lock lock(filter_mutex_);
    return filter_.enabled(level, target);
  }

  void attach(Capture* capture, bool suppress) {
    std::lock_guard lock(sinks_mutex_);
    sinks_.push_back({capture, suppress});
    captures_.fetch_add(1, std::memory_order_relaxed);
  }

  void detach(Capture* capture) {
    std::lock_guard lock(sinks_mutex_);
    std::erase_if(sinks_, [&](const Sink& s) { return s.capture == capture; });
    captures_.fetch_sub(1, std::memory_order_relaxed);
  }

  // Hands the event to every capture; false when one of them keeps it off stdout.
  template <class Record>
  bool dispatch(const Event& event, Record record) {
    std::lock_guard lock(sinks_mutex_);
    bool to_stdout = true;
    for (const Sink& sink : sinks_) {
      record(*sink.capture, event);
      if (sink.suppress) to_stdout = false;
    }
    return to_stdout;
  }

  void write(std::string line) {
    line.push_back('\n');
    std::lock_guard lock(out_mutex_);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  }

 private:
  static constexpr std::uint8_t kNothing = 0xFF;
  struct Sink {
    Capture* capture;
    bool suppress;
  };

  mutable std::shared_mutex filter_mutex_;
  Filter filter_;
  // Levels below this rank pass no directive: the lock-free early exit.
  std::atomic<std::uint8_t> most_verbose_{rank(Level::Info)};
  std::atomic<int> captures_{0};
  std::mutex sinks_mutex_;
  std::vector<Sink> sinks_;
  std::mutex out_mutex_;
};

void append_escaped_char(std::string& out, char c) {
  switch (c) {
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\\': out += "\\\\"; return;
    case '"': out += "\\\""; return;
    default: break;
  }
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x20 || byte == 0x7F) {
    out += fmt::format("\\x{:02x}", byte);
  } else {
    out.push_back(c);
  }
}

bool is_control(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

// Message and target text: only what would break the line (and the escape
// character itself) is escaped; quotes stay as they are.
void append_plain(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '\\' || is_control(c)) {
      append_escaped_char(out, c);
    } else {
      out.push_back(c);
    }
  }
}

bool needs_quotes(std::string_view value) {
  if (value.empty()) return true;
  return std::any_of(value.begin(), value.end(),
                     [](char c) { return c == ' ' || c == '"' || c == '=' || c == '\\' || is_control(c); });
}

void append_value(std::string& out, std::string_view value) {
  if (!needs_quotes(value)) {
    out += value;
    return;
  }
  out.push_back('"');
  for (char c : value) append_escaped_char(out, c);
  out.push_back('"');
}

}  // namespace

std::string_view level_name(Level level) { return kLevelNames[rank(level)]; }

std::optional<Level> parse_level(std::string_view text) {
  for (std::uint8_t i = 0; i < std::size(kLevelNames); ++i) {
    if (iequals(text, kLevelNames[i])) return static_cast<Level>(i);
  }
  return std::nullopt;
}

std::optional<std::string_view> Event::field(std::string_view name) const {
  for (const Field& f : fields) {
    if (f.name == name) return std::string_view(f.value);
  }
  return std::nullopt;
}

std::optional<Filter> Filter::parse(std::string_view text) {
  Filter filter;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string_view directive = trim(text.substr(start, comma - start));
    start = comma + 1;
    if (directive.empty()) continue;

    const std::size_t eq = directive.find('=');
    if (eq == std::string_view::npos) {
      const auto threshold = parse_threshold(directive, kOff);
      if (!threshold) return std::nullopt;
      filter.default_threshold_ = *threshold;
      continue;
    }
    const std::string_view target = trim(directive.substr(0, eq));
    const auto threshold = parse_threshold(trim(directive.substr(eq + 1)), kOff);
    if (!valid_target(target) || !threshold) return std::nullopt;
    auto same = std::find_if(filter.directives_.begin(), filter.directives_.end(),
                             [&](const Directive& d) { return d.target == target; });
    if (same != filter.directives_.end()) {
      same->threshold = *threshold;
    } else {
      filter.directives_.push_back({std::string(target), *threshold});
    }
  }
  std::stable_sort(filter.directives_.begin(), filter.directives_.end(),
                   [](const Directive& a, const Directive& b) { return a.target.size() > b.target.size(); });
  return filter;
}

bool Filter::enabled(Level level, std::string_view target) const {
  std::uint8_t threshold = default_threshold_;
  // Sorted longest first: the first match is the most specific one.
  for (const Directive& d : directives_) {
    if (target_matches(d.target, target)) {
      threshold = d.threshold;
      break;
    }
  }
  return rank(level) >= threshold;
}

std::optional<Level> Filter::most_verbose() const {
  std::uint8_t least = default_threshold_;
  for (const Directive& d : directives_) least = std::min(least, d.threshold);
  if (least >= kOff) return std::nullopt;
  return static_cast<Level>(least);
}

bool set_filter(std::string_view text) {
  auto parsed = Filter::parse(text);
  const bool ok = parsed.has_value();
  Registry::get().set(ok ? std::move(*parsed) : Filter());
  return ok;
}

bool init_from_env() {
  const char* value = std::getenv(kFilterVariable);
  if (value == nullptr) {
    Registry::get().set(Filter());
    return true;
  }
  return set_filter(value);
}

bool enabled(Level level, std::string_view target) { return Registry::get().enabled(level, target); }

void emit(Level level, std::string_view target, std::string_view message, std::span<const Field> fields) {
  Registry& registry = Registry::get();
  const Event event{std::chrono::system_clock::now(), level, std::string(target), std::string(message),
                    std::vector<Field>(fields.begin(), fields.end())};
  const bool to_stdout = registry.dispatch(event, [](Capture& capture, const Event& e) { capture.record(e); });
  if (to_stdout && registry.passes(level, target)) registry.write(format_line(event));
}

std::string format_time(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  const auto micros = floor<microseconds>(time);
  const auto day = floor<days>(micros);
  const year_month_day date(day);
  const hh_mm_ss clock(micros - day);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), clock.hours().count(),
                     clock.minutes().count(), clock.seconds().count(), clock.subseconds().count());
}

std::string format_line(const Event& event) {
  std::string line = format_time(event.time);
  line.push_back(' ');
  const std::string_view name = level_name(event.level);
  line.append(5 - name.size(), ' ');
  line += name;
  line.push_back(' ');
  append_plain(line, event.target);
  line += ": ";
  append_plain(line, event.message);
  for (const Field& f : event.fields) {
    line.push_back(' ');
    append_value(line, f.name);
    line.push_back('=');
    append_value(line, f.value);
  }
  return line;
}

Capture::Capture(Stdout output) : output_(output) { Registry::get().attach(this, output_ == Stdout::Suppress); }

Capture::~Capture() { Registry::get().detach(this); }

void Capture::record(const Event& event) {
  std::lock_guard lock(mutex_);
  events_.push_back(event);
}

std::vector<Event> Capture::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::vector<Event> Capture::find(const std::function<bool(const Event&)>& pred) const {
  std::lock_guard lock(mutex_);
  std::vector<Event> out;
  for (const Event& e : events_) {
    if (pred(e)) out.push_back(e);
  }
  return out;
}

std::optional<Event> Capture::first(std::string_view message) const {
  std::lock_guard lock(mutex_);
  for (const Event& e : events_) {
    if (e.message == message) return e;
  }
  return std::nullopt;
}

bool Capture::contains(Level level, std::string_view target, std::string_view message) const {
  std::lock_guard lock(mutex_);
  return std::any_of(events_.begin(), events_.end(),
                     [&](const Event& e) { return e.level == level && e.target == target && e.message == message; });
}

std::size_t Capture::count(Level level) const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(events_.begin(), events_.end(), [&](const Event& e) { return e.level == level; }));
}

std::size_t Capture::size() const {
  std::lock_guard lock(mutex_);
  return events_.size();
}

void Capture::clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
}

}  // namespace velmora::core::log
