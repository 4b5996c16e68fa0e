#pragma once

// ReportingEnvelope: the unit the reporting client hands to its transport, in the published envelope format
// of the external error ingest. A header (the event id, the client's description, the trace context, the
// address it is meant for, when it was sent) and an ordered list of items, each with its own small header
// (type, content type, item count) and its payload bytes. The items that the client makes are "event" and
// "transaction" (UTF-8 JSON objects); a transport forwards any other type as it is.
//
// The wire form, as serializeEnvelope() writes it:
//   {"event_id":"...","sdk":{...},"trace":{...},"sent_at":"..."}\n
//   {"content_type":"application/json","type":"event","length":123}\n<payload>\n
//   ... one header line and one payload line per item
// so the body ends with a line feed after the last payload.
//
// Envelopes are bounded: the client never builds one past kMaxEnvelopeBytes on the wire (boundReportPayload
// shrinks a payload that would be, or the item is dropped with a log line), and the transports refuse one
// that is larger all the same, whoever built it.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

using ReportJson = nlohmann::ordered_json;

struct EnvelopeItem {
  std::string type;
  std::optional<std::string> contentType;
  std::optional<int> itemCount;
  std::string payload;
};

struct ReportingEnvelope {
  std::optional<std::string> eventId;
  ReportJson sdk = ReportJson::object();
  std::optional<ReportJson> trace;
  std::optional<std::string> dsn;
  std::optional<std::string> sentAt;
  std::vector<EnvelopeItem> items;
};

// The most bytes one serialised envelope may have, and one item's payload within it.
inline constexpr std::size_t kMaxEnvelopeBytes = 1024 * 1024;
inline constexpr std::size_t kMaxReportPayloadBytes = 512 * 1024;

// The envelope in its wire form.
std::string serializeEnvelope(const ReportingEnvelope& envelope);
// The size serializeEnvelope() would give, without building it.
std::size_t serializedEnvelopeSize(const ReportingEnvelope& envelope);

// Shrinks an event or transaction payload until its JSON form fits kMaxReportPayloadBytes: texts longer than
// a few KiB are cut (ending in "...[TRUNCATED]"), then the breadcrumbs, the extra data and the child spans
// past the first hundred go. False when even that does not fit (the item is not sent).
bool boundReportPayload(ReportJson& payload);

}  // namespace velmora
