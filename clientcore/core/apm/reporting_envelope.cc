/*
 * Writes a reporting envelope as header and payload lines, measures that form without building it,
 * and shrinks a payload that is too large to send. The writer and the size function share the
 * header helpers and compact(), so their results agree; a change to the line layout has to be made
 * in both. Shrinking first cuts long texts, then drops whole sections, and measures again after
 * each of the two stages.
 */
#include "clientcore/core/apm/reporting_envelope.h"

#include <utility>

namespace velmora {

namespace {

constexpr std::size_t kMaxTextBytes = 4096;
constexpr std::string_view kTruncated = "...[TRUNCATED]";
constexpr std::size_t kMaxChildSpans = 100;
constexpr int kMaxDepth = 32;

ReportJson headerOf(const ReportingEnvelope& envelope) {
  ReportJson header = ReportJson::object();
  if (envelope.eventId) header["event_id"] = *envelope.eventId;
  header["sdk"] = envelope.sdk;
  if (envelope.trace) header["trace"] = *envelope.trace;
  if (envelope.dsn) header["dsn"] = *envelope.dsn;
  if (envelope.sentAt) header["sent_at"] = *envelope.sentAt;
  return header;
}

ReportJson itemHeaderOf(const EnvelopeItem& item) {
  ReportJson header = ReportJson::object();
  if (item.itemCount) header["item_count"] = *item.itemCount;
  header["content_type"] = item.contentType ? ReportJson(*item.contentType) : ReportJson(nullptr);
  header["type"] = item.type;
  // Counts bytes, not characters, so a reader can find the end of a payload that itself contains
  // line feeds.
  header["length"] = item.payload.size();
  return header;
}

std::string compact(const ReportJson& value) {
  // Invalid UTF-8 is replaced here, where the library's default handler would throw.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Cuts a text to kMaxTextBytes without splitting a UTF-8 sequence.
void cutText(std::string& text) {
  // The caller has checked that the text is longer than this, so text[end] exists. If bytes 4095
  // and 4096 form one character, end steps back to 4095 and the whole character goes.
  std::size_t end = kMaxTextBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  text += kTruncated;
}

void cutLongTexts(ReportJson& value, int depth) {
  if (value.is_string()) {
    std::string& text = value.get_ref<std::string&>();
    if (text.size() > kMaxTextBytes) cutText(text);
    return;
  }
  if (!value.is_structured()) return;
  // Strings were handled above, so at depth 32 a text is still only cut, while an object or array
  // is replaced whole. This also bounds the recursion.
  if (depth >= kMaxDepth) {
    value = "[TOO DEEP]";
    return;
  }
  for (auto& member : value) cutLongTexts(member, depth + 1);
}

bool fits(const ReportJson& payload) { return compact(payload).size() <= kMaxReportPayloadBytes; }

}  // namespace

std::string serializeEnvelope(const ReportingEnvelope& envelope) {
  std::string body = compact(headerOf(envelope));
  body += '\n';
  for (const EnvelopeItem& item : envelope.items) {
    body += compact(itemHeaderOf(item));
    body += '\n';
    body += item.payload;
    body += '\n';
  }
  return body;
}

std::size_t serializedEnvelopeSize(const ReportingEnvelope& envelope) {
  std::size_t size = compact(headerOf(envelope)).size() + 1;
  for (const EnvelopeItem& item : envelope.items) {
    size += compact(itemHeaderOf(item)).size() + 1 + item.payload.size() + 1;
  }
  return size;
}

bool boundReportPayload(ReportJson& payload) {
  if (fits(payload)) return true;
  cutLongTexts(payload, 0);
  if (fits(payload)) return true;
  if (payload.is_object()) {
    // Both sections go before the next measurement. The changes stay in the payload even when the
    // result is false.
    payload.erase("breadcrumbs");
    payload.erase("extra");
    if (payload.contains("spans") && payload["spans"].is_array() &&
        payload["spans"].size() > kMaxChildSpans) {
      ReportJson kept = ReportJson::array();
      for (std::size_t i = 0; i < kMaxChildSpans; ++i) kept.push_back(std::move(payload["spans"][i]));
      payload["spans"] = std::move(kept);
    }
  }
  return fits(payload);
}

}  // namespace velmora
