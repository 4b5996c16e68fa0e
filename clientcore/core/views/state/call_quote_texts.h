#pragma once

// The words of the call quote preview, apart from the view that shows them: the heading by the quoted
// service, the duration and summary lines, the rows of the cost breakdown, the note about recording being
// off, and the height the preview keeps free before its first content. Pure functions of their inputs.
//
//   std::string line = callQuoteTitle(texts, quote) + "  " + callQuoteSummary(texts, quote);
//   for (const CallQuoteBreakdownRow& row : callQuoteBreakdown(texts, quote)) show(row.label, row.credits);

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/models/calls/call_quote.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora {

// "Outgoing AI call estimate" for a job call, "Test call estimate" for a receptionist preview, and so on;
// "Call estimate" for any other service.
std::string callQuoteTitle(const AppLocalizations& texts, const CallQuote& quote);

// Whole minutes, a colon and the remaining seconds as two digits: 125 gives "2:05", 3600 "60:00". A negative
// count is shown as 0:00.
std::string callQuoteDuration(std::int64_t seconds);

// "Not enough available credits for this call." when the service said the credits fall short; else the
// free or the paid form with the duration the quote shows.
std::string callQuoteSummary(const AppLocalizations& texts, const CallQuote& quote);

struct CallQuoteBreakdownRow {
  std::string label;
  std::int64_t credits = 0;
  bool operator==(const CallQuoteBreakdownRow&) const = default;
};

// One row per priced part in the service's order (labelled by the kind before its colon), then the protected
// completion when it costs anything, then the setup row that makes the rows add up to the estimate (or to the
// minimum, for an estimate below one credit) when they fall short of it.
std::vector<CallQuoteBreakdownRow> callQuoteBreakdown(const AppLocalizations& texts, const CallQuote& quote);

// The size and line height of a text role, as the theme gives them.
struct TextMetrics {
  double size = 14;
  double lineHeight = 1.2;
};

// The height the preview keeps free before it has laid out any content, for the small label and body texts
// at the desktop's text scale: one line of the taller of the two and 8 px (at least 32) when compact, a
// label, a body and a label line (at least 64) otherwise. A role without a size counts as 14 px, one without
// a line height as 1.2.
double callQuoteReservedHeight(TextMetrics labelSmall, TextMetrics bodySmall, double textScale, bool compact);

}  // namespace velmora
