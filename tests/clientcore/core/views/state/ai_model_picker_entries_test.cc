// The entries of the AI model and voice pickers: the default entry naming what it stands for, the default
// option marked, a stored value the catalogue lacks kept as an extra entry, and the fallback voices while
// the catalogue is not there.
#include "clientcore/core/views/state/ai_model_picker_entries.h"

#include <gtest/gtest.h>

#include "clientcore/core/i18n/app_localizations_lookup.h"

namespace velmora {
namespace {

const AppLocalizations& english() {
  static const auto texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  return *texts;
}

AIModelsResponse catalogue() {
  return AIModelsResponse::fromJson({{"selected", "gpt"},
                                     {"options",
                                      {{{"model", "gemini"},
                                        {"display_name", "Gemini"},
                                        {"default", true},
                                        {"voices", {{{"name", "Puck"}}}}},
                                       {{"model", "gpt"},
                                        {"display_name", "GPT"},
                                        {"voices", {{{"name", "alloy"}, {"display_name", "Alloy"}}}}},
                                       {{"model", "quiet"}, {"display_name", "Quiet"}}}}});
}

TEST(AIModelPickerEntries, ModelEntries) {
  const AIModelsResponse models = catalogue();
  using E = PickerEntry;
  // The default entry names the service's selection; the template's model when it is inherited.
  EXPECT_EQ(
      aiModelEntries(english(), &models, "", ""),
      (std::vector<E>{
          {"", "Use my default (GPT)"}, {"gemini", "Gemini (default)"}, {"gpt", "GPT"}, {"quiet", "Quiet"}}));
  EXPECT_EQ(aiModelEntries(english(), &models, "", "quiet").front(), (E{"", "Use my default (Quiet)"}));
  EXPECT_EQ(aiModelEntries(english(), &models, "", "gone").front(), (E{"", "Use my default (Gemini)"}));
  // A stored id the catalogue lacks stays listed, also while nothing has loaded.
  EXPECT_EQ(aiModelEntries(english(), &models, "retired", "").back(), (E{"retired", "retired"}));
  EXPECT_EQ(aiModelEntries(english(), nullptr, "retired", ""),
            (std::vector<E>{{"", "Use my default"}, {"retired", "retired"}}));
  EXPECT_EQ(aiModelOptionEntries(english(), models).size(), 3u);
}

TEST(AIModelPickerEntries, VoiceEntries) {
  const AIModelsResponse models = catalogue();
  using E = PickerEntry;
  EXPECT_EQ(aiVoiceEntries(english(), &models, "gpt", "", ""),
            (std::vector<E>{{"", "Use my default"}, {"alloy", "Alloy"}}));
  // A model without voices: the default entry and the stored voice only.
  EXPECT_EQ(aiVoiceEntries(english(), &models, "quiet", "", "Kore"),
            (std::vector<E>{{"", "Use my default"}, {"Kore", "Kore"}}));
  // Not loaded: the 30 fallback voices for an empty or gemini model, else nothing but the stored voice.
  EXPECT_EQ(aiVoiceEntries(english(), nullptr, "", "", "Puck").size(), 31u);
  EXPECT_EQ(aiVoiceEntries(english(), nullptr, "gpt", "", "alloy"),
            (std::vector<E>{{"", "Use my default"}, {"alloy", "alloy"}}));
  EXPECT_EQ(aiVoiceEntries(english(), nullptr, "", "gemini-x", "").size(), 31u);
}

}  // namespace
}  // namespace velmora
