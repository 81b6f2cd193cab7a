#include <array>

#include "velmora/ai/openai_responses.hpp"
#include "velmora/core/json_error.hpp"
#include "velmora/core/json_parse.hpp"

namespace velmora::ai {

namespace json = core::json;

namespace {

// One level less than the reader's default: the event object is level 1 and
// 127 levels must read.
constexpr std::uint32_t kEventDepth = 127;

using Fail = std::unexpected<std::string>;

// Step 4 reads buffered members, so its messages carry no position.
Fail bare(const json::Error& e) { return Fail(e.message()); }

// The field `name` of `object`: missing and repeated fields fail.
std::expected<const json::Value*, std::string> field(const json::Object& object, std::string_view name, bool required) {
  if (object.is_repeated(name)) return Fail(json::duplicate_field(name).message());
  const json::Value* v = object.find(name);
  if (v == nullptr && required) return Fail(json::missing_field(name).message());
  return v;
}

std::expected<std::string, std::string> event_string(const json::Value& v) {
  if (!v.is_string()) return bare(json::invalid_type(v, "a string"));
  return std::string(v.as_string());
}

std::expected<std::uint64_t, std::string> event_u64(const json::Value& v) {
  if (v.is_integer()) {
    if (v.is_negative_integer()) return bare(json::invalid_value(v, "u64"));
    return v.magnitude();
  }
  return bare(json::invalid_type(v, "u64"));
}

template <class Record, class Read>
std::expected<std::optional<Record>, std::string> optional_record(const json::Object& object, std::string_view name,
                                                                  const char* expected, Read read) {
  auto v = field(object, name, false);
  if (!v) return Fail(v.error());
  if (*v == nullptr || (*v)->is_null()) return std::optional<Record>();
  if (!(*v)->is_object()) return bare(json::invalid_type(**v, expected));
  auto r = read((*v)->as_object());
  if (!r) return Fail(r.error());
  return std::optional<Record>(std::move(*r));
}

// A string member that may be absent (then empty) but not null.
std::expected<std::string, std::string> defaulted_string(const json::Object& object, std::string_view name) {
  auto v = field(object, name, false);
  if (!v) return Fail(v.error());
  if (*v == nullptr) return std::string();
  return event_string(**v);
}

std::expected<ResponseEnvelope, std::string> read_envelope(const json::Value& v) {
  if (!v.is_object()) return bare(json::invalid_type(v, "struct ResponseEnvelope"));
  const json::Object& object = v.as_object();
  ResponseEnvelope envelope;
  auto output = field(object, "output", false);
  if (!output) return Fail(output.error());
  if (*output != nullptr) {
    if (!(*output)->is_array()) return bare(json::invalid_type(**output, "a sequence"));
    envelope.output.assign((*output)->as_array().begin(), (*output)->as_array().end());
  }
  auto error =
      optional_record<ResponseApiError>(object, "error", "struct ResponseApiError",
                                        [](const json::Object& o) -> std::expected<ResponseApiError, std::string> {
                                          auto m = defaulted_string(o, "message");
                                          if (!m) return Fail(m.error());
                                          return ResponseApiError{std::move(*m)};
                                        });
  if (!error) return Fail(error.error());
  envelope.error = std::move(*error);
  auto details =
      optional_record<IncompleteDetails>(object, "incomplete_details", "struct IncompleteDetails",
                                         [](const json::Object& o) -> std::expected<IncompleteDetails, std::string> {
                                           auto r = defaulted_string(o, "reason");
                                           if (!r) return Fail(r.error());
                                           return IncompleteDetails{std::move(*r)};
                                         });
  if (!details) return Fail(details.error());
  envelope.incomplete_details = std::move(*details);
  return envelope;
}

constexpr std::array<std::string_view, 10> kTags = {"response.output_text.delta",
                                                    "response.reasoning_summary_text.delta",
                                                    "response.output_item.added",
                                                    "response.function_call_arguments.delta",
                                                    "response.function_call_arguments.done",
                                                    "response.output_item.done",
                                                    "response.completed",
                                                    "response.incomplete",
                                                    "response.failed",
                                                    "error"};
constexpr std::array<std::string_view, 10> kVariantNames = {"OutputTextDelta",
                                                            "ReasoningSummaryTextDelta",
                                                            "OutputItemAdded",
                                                            "FunctionCallArgumentsDelta",
                                                            "FunctionCallArgumentsDone",
                                                            "OutputItemDone",
                                                            "Completed",
                                                            "Incomplete",
                                                            "Failed",
                                                            "Error"};
// The fields of each variant in declaration order.
constexpr std::array<std::array<std::string_view, 2>, 10> kFields = {{{"delta", ""},
                                                                      {"delta", ""},
                                                                      {"output_index", "item"},
                                                                      {"output_index", "delta"},
                                                                      {"output_index", "arguments"},
                                                                      {"output_index", "item"},
                                                                      {"response", ""},
                                                                      {"response", ""},
                                                                      {"response", ""},
                                                                      {"message", ""}}};

// Builds variant `tag` from its field values, in declaration order.
std::expected<ResponsesEvent, std::string> build(std::size_t tag, const json::Value& a, const json::Value* b) {
  switch (tag) {
    case 0:
    case 1: {
      auto d = event_string(a);
      if (!d) return Fail(d.error());
      if (tag == 0) return ResponsesEvent{ResponsesEvent::OutputTextDelta{std::move(*d)}};
      return ResponsesEvent{ResponsesEvent::ReasoningSummaryTextDelta{std::move(*d)}};
    }
    case 2:
    case 5: {
      auto i = event_u64(a);
      if (!i) return Fail(i.error());
      if (tag == 2) return ResponsesEvent{ResponsesEvent::OutputItemAdded{*i, *b}};
      return ResponsesEvent{ResponsesEvent::OutputItemDone{*i, *b}};
    }
    case 3:
    case 4: {
      auto i = event_u64(a);
      if (!i) return Fail(i.error());
      auto s = event_string(*b);
      if (!s) return Fail(s.error());
      if (tag == 3) return ResponsesEvent{ResponsesEvent::FunctionCallArgumentsDelta{*i, std::move(*s)}};
      return ResponsesEvent{ResponsesEvent::FunctionCallArgumentsDone{*i, std::move(*s)}};
    }
    case 6:
    case 7:
    case 8: {
      auto e = read_envelope(a);
      if (!e) return Fail(e.error());
      if (tag == 6) return ResponsesEvent{ResponsesEvent::Completed{std::move(*e)}};
      if (tag == 7) return ResponsesEvent{ResponsesEvent::Incomplete{std::move(*e)}};
      return ResponsesEvent{ResponsesEvent::Failed{std::move(*e)}};
    }
    default: {
      auto m = event_string(a);
      if (!m) return Fail(m.error());
      return ResponsesEvent{ResponsesEvent::Error{std::move(*m)}};
    }
  }
}

std::size_t tag_index(std::string_view tag) {
  for (std::size_t i = 0; i < kTags.size(); ++i) {
    if (kTags[i] == tag) return i;
  }
  return kTags.size();
}

std::string positioned(json::Error e, const json::Value& at, std::string_view text) {
  return std::move(e.at(at)).locate(text).text();
}

}  // namespace

std::expected<ResponsesEvent, std::string> read_responses_event(std::string_view text) {
  auto parsed = json::parse(text, json::ParseOptions{kEventDepth});
  if (!parsed) return Fail(parsed.error().text());
  const json::Value& root = *parsed;

  if (root.is_array()) {
    const json::Array& elements = root.as_array();
    if (elements.empty()) return Fail(positioned(json::missing_field("type"), root, text));
    if (!elements[0].is_string()) {
      return Fail(positioned(json::invalid_type(elements[0], "variant identifier"), elements[0], text));
    }
    const std::size_t tag = tag_index(elements[0].as_string());
    if (tag == kTags.size()) return ResponsesEvent{ResponsesEvent::Other{}};
    const std::size_t want = kFields[tag][1].empty() ? 1 : 2;
    if (elements.size() - 1 != want) {
      return Fail(positioned(json::invalid_length(elements.size() - 1,
                                                  "struct variant ResponsesEvent::" + std::string(kVariantNames[tag]) +
                                                      (want == 1 ? " with 1 element" : " with 2 elements")),
                             root, text));
    }
    return build(tag, elements[1], want == 2 ? &elements[2] : nullptr);
  }
  if (!root.is_object()) {
    return Fail(positioned(json::invalid_type(root, "internally tagged enum ResponsesEvent"), root, text));
  }
  const json::Object& object = root.as_object();
  const json::Value* type = object.find("type");
  if (type == nullptr) {
    json::Error e = json::missing_field("type");
    e.at_position(1, static_cast<std::uint32_t>(text.size()));
    return Fail(e.text());
  }
  if (!type->is_string()) return Fail(positioned(json::invalid_type(*type, "variant identifier"), *type, text));
  if (object.is_repeated("type")) return Fail(positioned(json::duplicate_field("type"), *type, text));
  const std::size_t tag = tag_index(type->as_string());
  if (tag == kTags.size()) return ResponsesEvent{ResponsesEvent::Other{}};

  const json::Value* values[2] = {nullptr, nullptr};
  for (std::size_t k = 0; k < 2; ++k) {
    if (kFields[tag][k].empty()) continue;
    auto v = field(object, kFields[tag][k], true);
    if (!v) return Fail(v.error());
    values[k] = *v;
  }
  return build(tag, *values[0], values[1]);
}

}  // namespace velmora::ai
