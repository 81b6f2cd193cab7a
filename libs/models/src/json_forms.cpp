#include "json_forms.hpp"

namespace velmora::models {

namespace json = core::json;

void write_rational(json::Writer& w, core::Rational r) {
  w.begin_object();
  w.key("num");
  w.int_value(r.num);
  w.key("den");
  w.int_value(r.den);
  w.end_object();
}

void write_rational_time(json::Writer& w, core::RationalTime t) {
  w.begin_object();
  w.key("value");
  w.int_value(t.value);
  w.key("rate");
  write_rational(w, t.rate);
  w.end_object();
}

void write_time_range(json::Writer& w, const core::TimeRange& r) {
  w.begin_object();
  w.key("start");
  write_rational_time(w, r.start);
  w.key("duration");
  write_rational_time(w, r.duration);
  w.end_object();
}

void write_optional_rational_time(json::Writer& w, const std::optional<core::RationalTime>& t) {
  if (t) {
    write_rational_time(w, *t);
  } else {
    w.null_value();
  }
}

namespace {

constexpr json::Field kRationalFields[] = {{"num", true}, {"den", true}};
constexpr json::Field kRationalTimeFields[] = {{"value", true}, {"rate", true}};
constexpr json::Field kTimeRangeFields[] = {{"start", true}, {"duration", true}};

}  // namespace

json::Result<core::Rational> read_rational(const json::Value& v) {
  core::Rational r;
  auto read = json::read_record(v, "Rational", kRationalFields, [&](std::size_t field, const json::Value& m) {
    return field == 0 ? json::store(r.num, json::read_i32(m)) : json::store(r.den, json::read_i32(m));
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return r;
}

json::Result<core::RationalTime> read_rational_time(const json::Value& v) {
  core::RationalTime t;
  auto read = json::read_record(v, "RationalTime", kRationalTimeFields, [&](std::size_t field, const json::Value& m) {
    return field == 0 ? json::store(t.value, json::read_i64(m)) : json::store(t.rate, read_rational(m));
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return t;
}

json::Result<core::TimeRange> read_time_range(const json::Value& v) {
  core::TimeRange r;
  auto read = json::read_record(v, "TimeRange", kTimeRangeFields, [&](std::size_t field, const json::Value& m) {
    return field == 0 ? json::store(r.start, read_rational_time(m)) : json::store(r.duration, read_rational_time(m));
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return r;
}

json::Result<std::optional<core::RationalTime>> read_optional_rational_time(const json::Value& v) {
  return json::read_optional(v, read_rational_time);
}

}  // namespace velmora::models
