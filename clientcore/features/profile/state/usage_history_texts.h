#pragma once

// The texts of the usage history: the names of the history types (the rows and the filter), and the labels
// of the detail sheet (the event's name, each consumption line's category, the plan allowance it drew on,
// the AI model and the amount).

#include <optional>
#include <string>
#include <string_view>

#include "clientcore/features/profile/records/usage_history_item.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::profile {

// A row's type in the list ("Outgoing call"); "Other" for a type the list does not know.
std::string historyTypeLabel(const AppLocalizations& texts, std::string_view type);
// The filter's name of a type ("Outgoing calls"); "All types" for none.
std::string historyFilterName(const AppLocalizations& texts, const std::optional<std::string>& type);
// The event's name in the detail sheet; "Call" for a type it does not know.
std::string conversationTypeName(const AppLocalizations& texts, std::string_view type);
// A consumption line's category ("AI speaking"); "Usage" for one it does not know.
std::string consumptionCategoryLabel(const AppLocalizations& texts, std::string_view category);
// The plan allowance a category draws on ("Plan AI minutes").
std::string bundleLabel(const AppLocalizations& texts, std::string_view category);
// The model with its provider ("gpt-4o · OpenAI"); the model alone without a provider; none without a model.
std::optional<std::string> aiModelLabel(const AppLocalizations& texts, const ConsumptionItem& item);
// The seconds as a compact duration, else the count of searches or messages, else empty.
std::string amountLabel(const AppLocalizations& texts, const ConsumptionItem& item);

}  // namespace velmora::profile
