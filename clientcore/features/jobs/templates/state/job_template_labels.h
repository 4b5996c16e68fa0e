#pragma once

// The user's words for the short ids that templates and job drafts carry: a template's category, a mission's
// tone and a data field's type. An id without a label of its own is returned as it is (compared exactly, so
// "Friendly" stays "Friendly"). The icons' labels are in template_icons.h.
//
//   title->set_text(jobToneLabel(texts, mission.tone.value_or("")));

#include <string>
#include <string_view>

#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::jobs {

// "reservations", "government", "hr", "medical", "business", "personal".
std::string jobTemplateCategoryLabel(const AppLocalizations& texts, std::string_view category);
// "professional", "friendly", "formal", "casual", "empathetic", "warm".
std::string jobToneLabel(const AppLocalizations& texts, std::string_view tone);
// "text", "number", "datetime", "boolean", "enum", "list".
std::string jobDataFieldTypeLabel(const AppLocalizations& texts, std::string_view type);

}  // namespace velmora::jobs
