#pragma once

// CallAnalysisCard: the card of a recipient's call analysis (CallAnalysis). Plain text as one paragraph;
// labelled values one row each, nested objects as indented labelled columns and lists as bullets, two levels
// deep (a value nested deeper reads as one line of text). `valueLabel` may give a text value under a key its
// own wording (the result card names outcomes as the catalog does); none keeps the general wording.

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/features/jobs/state/call_analysis.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::jobs {

using CallAnalysisValueLabel =
    std::function<std::optional<std::string>(const std::string& key, const std::string& value)>;

// Null when the analysis is empty.
Gtk::Widget* makeCallAnalysisCard(const AppLocalizations& texts, const CallAnalysis& analysis,
                                  CallAnalysisValueLabel valueLabel);

}  // namespace velmora::jobs
