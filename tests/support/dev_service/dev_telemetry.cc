/*
 * Turns each telemetry POST into one line of text, announces it and answers according to that
 * line. The describe functions signal a body they cannot read by starting the line with
 * "unreadable", and the handlers test for that word to choose between 400 and success. JSON is
 * parsed without exceptions, so broken input passes through the same path as a document with
 * members missing.
 */
#include "tests/support/dev_service/dev_telemetry.h"

#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>

namespace velmora::testing {

namespace {

constexpr std::string_view kPrefix = "Telemetry: ";

// Anything but a string gives the fallback: a status_code sent as the number 200 shows as "-".
std::string textOf(const nlohmann::json& value, std::string_view fallback = "-") {
  return value.is_string() ? value.get<std::string>() : std::string(fallback);
}

// Gives a shared null when value is not an object or lacks the key, so lookups can be nested
// without checks. Otherwise the reference points into value, which must outlive it.
const nlohmann::json& at(const nlohmann::json& value, std::string_view key) {
  static const nlohmann::json none;
  if (!value.is_object()) return none;
  const auto found = value.find(key);
  return found == value.end() ? none : *found;
}

std::string describeSpans(const nlohmann::json& body) {
  const nlohmann::json& spans = at(body, "spans");
  if (!spans.is_array()) return "unreadable trace batch";
  std::string line = "trace batch of " + std::to_string(spans.size()) + " spans";
  std::string_view separator = ": ";
  for (const nlohmann::json& span : spans) {
    // The separator is ": " before the first span and ", " after that; an empty batch ends at "0
    // spans".
    line += std::string(separator) + textOf(at(span, "name")) + " (" +
            textOf(at(at(span, "attributes"), "span.op"), "transaction") + ")";
    separator = ", ";
  }
  return line;
}

std::string describeMetric(const nlohmann::json& body) {
  const nlohmann::json& dimensions = at(body, "dimensions");
  const nlohmann::json& value = at(body, "value");
  if (!dimensions.is_object() || !value.is_number()) return "unreadable metric";
  // The conversion drops the fraction, so 12.7 is shown as 12 ms.
  return "metric " + textOf(at(body, "metric_name")) + " " + textOf(at(dimensions, "method")) + " " +
         textOf(at(dimensions, "path")) + " " + textOf(at(dimensions, "status_code")) + " " +
         std::to_string(value.get<long long>()) + " ms";
}

std::string describeError(const nlohmann::json& body) {
  if (!body.is_object()) return "unreadable error report";
  // Prefers exception_type, then message, then "-".
  return "error report " + textOf(at(body, "type")) + ": " +
         textOf(at(body, "exception_type"), textOf(at(body, "message")));
}

// A describe function passed here must begin its line with "unreadable" for a bad body and with
// something else for a good one.
void answerDocument(FakeService& service, const std::string& path,
                    std::function<std::string(const nlohmann::json&)> describe,
                    const std::function<void(const std::string&)>& announce) {
  service.onPost(
      path, [describe = std::move(describe), announce](const RecordedRequest& request, FakeReply& reply) {
        // With exceptions off, bad JSON becomes a discarded value, which is neither object nor
        // array, so describe reports it as unreadable.
        const nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
        const std::string line = describe(body);
        announce(std::string(kPrefix) + line);
        if (line.starts_with("unreadable")) {
          reply.json({{"error", line}}, 400);
        } else {
          reply.json({{"ok", true}});
        }
      });
}

}  // namespace

// Walks the envelope: a header line, then for each item a header line with its length, the payload
// and a newline. Payloads are skipped by length, not parsed, so they may contain newlines
// themselves.
std::string describeEnvelope(const std::string& body) {
  const std::size_t headerEnd = body.find('\n');
  const nlohmann::json header = nlohmann::json::parse(body.substr(0, headerEnd), nullptr, false);
  if (headerEnd == std::string::npos || !header.is_object()) return "unreadable error-report envelope";
  std::string types;
  std::size_t at = headerEnd + 1;
  while (at < body.size()) {
    const std::size_t lineEnd = body.find('\n', at);
    const nlohmann::json item = nlohmann::json::parse(body.substr(at, lineEnd - at), nullptr, false);
    // Qualified because the local offset at hides the function of that name.
    const nlohmann::json& length = velmora::testing::at(item, "length");
    // The order matters: length is read only once it is known to be an unsigned number, and the
    // payload must end within the body.
    if (lineEnd == std::string::npos || !length.is_number_unsigned() ||
        lineEnd + 1 + length.get<std::size_t>() > body.size()) {
      return "unreadable error-report envelope";
    }
    types += (types.empty() ? "" : ", ") + textOf(velmora::testing::at(item, "type"));
    // The last 1 skips the newline after the payload: with lineEnd 50 and length 10 the next item
    // starts at 62. If the final newline is missing, at lands past the end and the loop stops.
    at = lineEnd + 1 + length.get<std::size_t>() + 1;
  }
  return "error-report envelope " + textOf(velmora::testing::at(header, "event_id")) + " with items " +
         (types.empty() ? "(none)" : types);
}

void serveDevTelemetry(FakeService& service, std::function<void(const std::string&)> announce) {
  answerDocument(service, "/api/v1/apm/traces", describeSpans, announce);
  answerDocument(service, "/api/v1/apm/metrics", describeMetric, announce);
  answerDocument(service, "/api/v1/apm/errors", describeError, announce);
  service.onPost("/api/:project/envelope/", [announce](const RecordedRequest& request, FakeReply& reply) {
    const std::string line = describeEnvelope(request.body);
    announce(std::string(kPrefix) + line);
    if (line.starts_with("unreadable")) {
      reply.json({{"error", line}}, 400);
    } else {
      // The header is parsed a second time to echo its event_id, empty when absent;
      // describeEnvelope has already established that it is an object.
      reply.json(
          {{"id", nlohmann::json::parse(request.body.substr(0, request.body.find('\n')), nullptr, false)
                      .value("event_id", "")}});
    }
  });
}

}  // namespace velmora::testing
