/*
 * Builds the entries of the model and voice pickers, each a stored value with the label shown for
 * it. Both lists start with the empty value, meaning "use the default", go on with what is on
 * offer, and end with the stored choice if it is not among these.
 */
#include "clientcore/core/views/state/ai_model_picker_entries.h"

#include <algorithm>

namespace velmora {

namespace {

// Keeps a stored choice selectable when the list lacks it, with the raw value as its label. An
// empty one is skipped, as the default entry already stands for it. Call it last, or it cannot see
// duplicates.
void addStored(std::vector<PickerEntry>& entries, std::string_view stored) {
  if (stored.empty()) return;
  const bool listed = std::any_of(entries.begin(), entries.end(),
                                  [stored](const PickerEntry& entry) { return entry.value == stored; });
  if (!listed) entries.push_back({std::string(stored), std::string(stored)});
}

}  // namespace

std::vector<PickerEntry> aiModelOptionEntries(const AppLocalizations& texts, const AIModelsResponse& loaded) {
  std::vector<PickerEntry> entries;
  for (const AIModelOption& option : loaded.options) {
    entries.push_back({option.model, option.isDefault
                                         ? texts.aiVoiceSettingsScreenModelDefaultOption(option.displayName)
                                         : option.displayName});
  }
  return entries;
}

std::vector<PickerEntry> aiModelEntries(const AppLocalizations& texts, const AIModelsResponse* loaded,
                                        std::string_view value, std::string_view inherited) {
  // Resolves an empty choice to learn which model the default would be, so that the first entry
  // can name it; without an answer the label stays general.
  const AIModelOption* standsFor = loaded ? loaded->resolve("", inherited) : nullptr;
  std::vector<PickerEntry> entries{{"", standsFor ? texts.aiSelectionUseDefaultModel(standsFor->displayName)
                                                  : texts.aiSelectionUseDefault()}};
  // Before the models are loaded, a stored "m1" still gives two entries: the default and "m1"
  // labelled "m1".
  if (loaded) {
    for (PickerEntry& entry : aiModelOptionEntries(texts, *loaded)) entries.push_back(std::move(entry));
  }
  addStored(entries, value);
  return entries;
}

std::vector<PickerEntry> aiVoiceEntries(const AppLocalizations& texts, const AIModelsResponse* loaded,
                                        std::string_view model, std::string_view inherited,
                                        std::string_view voice) {
  std::vector<PickerEntry> entries{{"", texts.aiSelectionUseDefault()}};
  // The voices depend on the chosen model, so this list has to be built again when `model` or
  // `inherited` changes.
  for (const AIVoiceOption& offered : voicesFor(loaded, model, inherited)) {
    entries.push_back({offered.name, offered.displayName});
  }
  addStored(entries, voice);
  return entries;
}

}  // namespace velmora
