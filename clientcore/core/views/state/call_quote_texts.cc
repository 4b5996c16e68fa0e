/*
 * Builds the heading, summary, cost rows and reserved height of the call quote preview. Services
 * and components are recognised by their string ids, and an unknown id falls through to a general
 * label instead of failing. The breakdown takes its amounts from the quote and closes any gap to
 * the expected total with one extra row.
 */
#include "clientcore/core/views/state/call_quote_texts.h"

#include <algorithm>

namespace velmora {
namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
  // substr() stops at the end of the text, so a text shorter than the prefix compares unequal.
  return text.substr(0, prefix.size()) == prefix;
}

std::string componentLabel(const AppLocalizations& texts, std::string_view component) {
  if (startsWith(component, "carrier:")) return texts.prepaidQuoteCarrier();
  if (startsWith(component, "soniox:")) return texts.prepaidQuoteTranscription();
  if (CallQuote::isLiveComponent(component)) return texts.prepaidQuoteLiveAi();
  return texts.prepaidQuoteProcessing();
}

double lineOf(TextMetrics metrics, double textScale) {
  // A size or line height of zero or below takes the default: 14 at scale 1 with height 1.2 gives
  // 16.8.
  const double size = metrics.size > 0 ? metrics.size : 14;
  const double height = metrics.lineHeight > 0 ? metrics.lineHeight : 1.2;
  return size * textScale * height;
}

}  // namespace

std::string callQuoteTitle(const AppLocalizations& texts, const CallQuote& quote) {
  const std::string& service = quote.service();
  if (service == "job_call") return texts.prepaidQuoteJob();
  if (service == "receptionist_preview") return texts.prepaidQuoteReceptionist();
  if (service == "ai_live") return texts.prepaidQuoteAI();
  if (service == "recording") return texts.prepaidQuoteRecording();
  return texts.prepaidQuoteTitle();
}

std::string callQuoteDuration(std::int64_t seconds) {
  // Clamped before the remainder is taken, because -5 % 60 is -5 in C++ and would print as 0:0-5.
  seconds = std::max<std::int64_t>(seconds, 0);
  const std::int64_t rest = seconds % 60;
  return std::to_string(seconds / 60) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
}

std::string callQuoteSummary(const AppLocalizations& texts, const CallQuote& quote) {
  if (quote.insufficient()) return texts.prepaidQuoteUnfunded();
  const std::string time = callQuoteDuration(quote.displaySeconds());
  return quote.isFreeParticipant() ? texts.prepaidQuoteFree(time) : texts.prepaidQuotePaid(time);
}

std::vector<CallQuoteBreakdownRow> callQuoteBreakdown(const AppLocalizations& texts, const CallQuote& quote) {
  std::vector<CallQuoteBreakdownRow> rows;
  // Counted from the start although its row comes after the components, so the gap below is
  // measured against all rows.
  std::int64_t total = quote.finalizationCredits();
  for (const CallQuoteComponent& component : quote.components()) {
    rows.push_back({componentLabel(texts, component.component()), component.credits()});
    total += component.credits();
  }
  if (quote.finalizationCredits() > 0)
    rows.push_back({texts.prepaidQuoteFinalization(), quote.finalizationCredits()});
  const std::int64_t expected =
      quote.estimatedCredits() < 1 ? quote.minimumRequiredCredits() : quote.estimatedCredits();
  // With components of 4 and 3, a finalization of 1 and an estimate of 10, the total is 8 and the
  // setup row gets 2. When the rows already reach or exceed the expected amount, no row is added
  // and nothing is reduced.
  if (total < expected) rows.push_back({texts.prepaidQuoteSetup(), expected - total});
  return rows;
}

double callQuoteReservedHeight(TextMetrics labelSmall, TextMetrics bodySmall, double textScale,
                               bool compact) {
  const double label = lineOf(labelSmall, textScale);
  const double body = lineOf(bodySmall, textScale);
  // Two 16.8 px lines give 24.8, raised to 32; at text scale 2 they give 41.6.
  if (compact) return std::max(std::max(std::max(label, 16.0), body) + 8, 32.0);
  // Three 16.8 px lines give 50.4, raised to 64; at text scale 2 they give 100.8.
  return std::max(std::max(label, 16.0) + body + label, 64.0);
}

}  // namespace velmora
