#pragma once

// The entries of the AI model and voice pickers, without a widget: "Use my default" first (its value the
// empty text), then what the catalogue offers, then a stored value the catalogue does not offer (so the
// field keeps showing it). `loaded` is the catalogue when it has loaded, else null.

#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/models/agents/ai_model_options.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora {

struct PickerEntry {
  std::string value;
  std::string label;
  bool operator==(const PickerEntry&) const = default;
};

// The default entry names the model it stands for when the catalogue resolves one; the default option is
// marked " (default)".
std::vector<PickerEntry> aiModelEntries(const AppLocalizations& texts, const AIModelsResponse* loaded,
                                        std::string_view value, std::string_view inherited);
// The voices of voicesFor (the fallback voices while the catalogue is not there, for an empty or "gemini"
// model).
std::vector<PickerEntry> aiVoiceEntries(const AppLocalizations& texts, const AIModelsResponse* loaded,
                                        std::string_view model, std::string_view inherited,
                                        std::string_view voice);
// The catalogue's options alone, the default one marked (the assistant's own model field has no default
// entry).
std::vector<PickerEntry> aiModelOptionEntries(const AppLocalizations& texts, const AIModelsResponse& loaded);

}  // namespace velmora
