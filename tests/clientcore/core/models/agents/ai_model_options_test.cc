// The AI model catalogue as the service answers it: what reads and what fails, the resolution of a stored
// selection, keeping a voice across a model change, the fallback voices, the recommendations per language
// and the preview address.
#include "clientcore/core/models/agents/ai_model_options.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/json/json_reader.h"

namespace velmora {
namespace {

using nlohmann::json;

// The selected option and the default one differ on purpose, so a test can tell which of them was
// used. Of the five options three have an id, and of the four voices of the first only two have a
// name. The "silent" model covers an option with no voices.
json catalogue() {
  return {{"service", "ai_live"},
          {"admission_enabled", true},
          {"selected", "gpt-live"},
          {"options",
           {{{"model", "gemini-live"},
             {"provider", "gemini"},
             {"display_name", "Gemini Live"},
             {"default", true},
             {"default_voice", "Puck"},
             {"hold_credits_per_minute", 2},
             {"usage_mode", "live"},
             {"voices",
              {{{"name", "Puck"}, {"display_name", "Puck"}, {"sample", true}},
               {{"name", "Kore"}, {"sample", true}},
               {{"name", ""}},
               "junk"}}},
            {{"model", "gpt-live"},
             {"provider", "openai"},
             {"display_name", ""},
             {"voices", {{{"name", "alloy"}, {"display_name", "Alloy"}}, {{"name", "echo"}}}}},
            {{"model", "silent"}, {"display_name", "Silent"}},
            {{"display_name", "No id"}},
            42}}};
}

TEST(AIModelOptions, ReadsTheCatalogueAndDropsWhatHasNoId) {
  const AIModelsResponse response = AIModelsResponse::fromJson(catalogue());
  EXPECT_EQ(response.selected, "gpt-live");
  // The option without a model and the number 42 are left out without failing the answer, so the
  // indexes below count only the options that were kept.
  ASSERT_EQ(response.options.size(), 3u);
  const AIModelOption& gemini = response.options[0];
  EXPECT_TRUE(gemini.isDefault);
  EXPECT_TRUE(gemini.isGemini());
  EXPECT_EQ(gemini.holdCreditsPerMinute, 2);
  // The voice with an empty name and the text "junk" are dropped, leaving Puck at 0 and Kore at 1.
  // Kore has no display name and takes its own name.
  ASSERT_EQ(gemini.voices.size(), 2u);
  EXPECT_EQ(gemini.voices[1], (AIVoiceOption{.name = "Kore", .displayName = "Kore", .sample = true}));
  // An empty display name falls back to the id, for models and voices.
  EXPECT_EQ(response.options[1].displayName, "gpt-live");
  EXPECT_EQ(response.options[1].voices[1].displayName, "echo");
  EXPECT_FALSE(response.options[1].voices[1].sample);
  EXPECT_TRUE(response.options[2].voices.empty());

  // Null is read like an absent key here: no options and an empty selection.
  const AIModelsResponse empty = AIModelsResponse::fromJson({{"options", nullptr}, {"selected", nullptr}});
  EXPECT_TRUE(empty.options.empty());
  EXPECT_EQ(empty.selected, "");
}

// An entry with no id is skipped, but a key that is present with the wrong type fails the whole
// answer. So the model 5 throws, where an option without a model would only be dropped.
TEST(AIModelOptions, AnswersThatDoNotReadFail) {
  // The row with voices of a single pair builds an object and not a list, because the JSON library
  // reads a braced pair that starts with a text as a member. That is why it must fail, while the
  // next row has a proper list and fails on its name.
  const json cases[] = {
      json::array(),
      {{"options", "none"}},
      {{"selected", 3}},
      {{"service", true}},
      {{"options", {{{"model", 5}}}}},
      {{"options", {{{"model", "m"}, {"usage_mode", 1}}}}},
      {{"options", {{{"model", "m"}, {"voices", {{"name", "x"}}}}}}},
      {{"options", {{{"model", "m"}, {"voices", {{{"name", false}}}}}}}},
      {{"options", {{{"model", "m"}, {"default_voice", json::array()}}}}},
  };
  for (const json& body : cases) {
    SCOPED_TRACE(body.dump());
    EXPECT_THROW(AIModelsResponse::fromJson(body), engine::JsonDecodeError);
  }
}

// The rate never throws: 2.9 is cut to 2, "7" is read as 7, and what cannot be read gives 0. The
// flags take only a JSON true, so the text "true" and the number 1 both leave them false.
TEST(AIModelOptions, ReadsTheCreditRateAndTheFlagsLeniently) {
  struct Case {
    json rate;
    std::int64_t expected;
  };
  for (const Case& c : {Case{2.9, 2}, Case{-2.9, -2}, Case{"7", 7}, Case{"seven", 0}, Case{true, 0},
                        Case{nullptr, 0}, Case{json::object(), 0}}) {
    SCOPED_TRACE(c.rate.dump());
    const AIModelOption option =
        AIModelOption::fromJson({{"model", "m"}, {"hold_credits_per_minute", c.rate}, {"default", "true"}});
    EXPECT_EQ(option.holdCreditsPerMinute, c.expected);
    EXPECT_FALSE(option.isDefault);
  }
  EXPECT_FALSE(AIVoiceOption::fromJson({{"name", "v"}, {"sample", 1}}).sample);
}

// The stored model is tried first, the inherited one only when the stored one is empty, and the
// service's selection only when both are empty. An id that is set but unknown goes straight to the
// default option: "gone" with "gpt-live" inherited gives "gemini-live".
TEST(AIModelOptions, ResolvesAStoredSelection) {
  const AIModelsResponse response = AIModelsResponse::fromJson(catalogue());
  struct Case {
    const char* model;
    const char* inherited;
    const char* expected;
  };
  for (const Case& c : {
           Case{"silent", "", "silent"},
           // An id the catalogue lacks gives the default option, even though "selected" names one.
           Case{"gone", "", "gemini-live"},
           Case{"gone", "gpt-live", "gemini-live"},
           Case{"", "silent", "silent"},
           // An inherited id the catalogue lacks: the default option, not the service's selection.
           Case{"", "gone", "gemini-live"},
           Case{"", "", "gpt-live"},
       }) {
    SCOPED_TRACE(std::string(c.model) + "/" + c.inherited);
    const AIModelOption* resolved = response.resolve(c.model, c.inherited);
    // The pointer is null when there is nothing to resolve to, so the test has to stop here before
    // it is dereferenced.
    ASSERT_NE(resolved, nullptr);
    EXPECT_EQ(resolved->model, c.expected);
  }
  // No option marked default: the first one.
  AIModelsResponse plain = response;
  // A changed copy takes away both hints, the default mark and the selection, so only the position
  // in the list is left to decide.
  plain.options[0].isDefault = false;
  plain.selected.clear();
  EXPECT_EQ(plain.resolve("gone")->model, "gemini-live");
  EXPECT_EQ(plain.defaultOption()->model, "gemini-live");
  // An empty id matches no option here; falling back to another one is the work of resolve.
  EXPECT_EQ(plain.option(""), nullptr);
}

// A voice the model offers is kept. Otherwise the model's default voice is taken, then its first
// voice, then the empty text. An empty voice stays empty and is not replaced by a name, so the
// choice of the default survives the change.
TEST(AIModelOptions, KeepsAVoiceAcrossAModelChange) {
  const AIModelsResponse response = AIModelsResponse::fromJson(catalogue());
  struct Case {
    const char* model;
    const char* voice;
    const char* expected;
  };
  for (const Case& c : {
           Case{"gemini-live", "", ""},  // the default stays the default
           Case{"gemini-live", "Kore", "Kore"},
           Case{"gemini-live", "alloy", "Puck"},  // the model's default voice
           Case{"gpt-live", "Kore", "alloy"},     // no default voice: the first one
           Case{"silent", "Kore", ""},            // no voices at all
       }) {
    SCOPED_TRACE(std::string(c.model) + "/" + c.voice);
    EXPECT_EQ(response.reconcileVoice(c.model, c.voice), c.expected);
  }
  // With no model of its own the inherited one decides, and since gemini-live has no "alloy" its
  // default voice is returned.
  EXPECT_EQ(response.reconcileVoice("", "alloy", "gemini-live"), "Puck");

  // A catalogue without any usable option resolves nothing, keeps the voice and names nothing.
  const AIModelsResponse idless = AIModelsResponse::fromJson({{"options", {{{"display_name", "x"}}}}});
  // The only option has no id and was dropped, so there is no list to check the voice against, and
  // replacing it would lose the stored choice.
  EXPECT_EQ(idless.resolve("gemini-live"), nullptr);
  EXPECT_EQ(idless.reconcileVoice("gemini-live", "Kore"), "Kore");
  EXPECT_FALSE(idless.displayNames("", "Kore").has_value());
}

TEST(AIModelOptions, NamesAStoredSelection) {
  const AIModelsResponse response = AIModelsResponse::fromJson(catalogue());
  using Names = std::pair<std::string, std::string>;
  EXPECT_EQ(response.displayNames("gpt-live", "alloy"), (Names{"gpt-live", "Alloy"}));
  // An empty voice is shown by the name of the model's default voice. A voice the model does not
  // have is shown by its id, as the next check has it.
  EXPECT_EQ(response.displayNames("gemini-live", ""), (Names{"Gemini Live", "Puck"}));
  EXPECT_EQ(response.displayNames("gemini-live", "Unknown"), (Names{"Gemini Live", "Unknown"}));
}

TEST(AIModelOptions, OffersTheFallbackVoicesForGeminiAndTheDefault) {
  ASSERT_EQ(fallbackGeminiVoices().size(), 30u);
  EXPECT_EQ(fallbackGeminiVoices().front().name, "Achernar");
  EXPECT_EQ(fallbackGeminiVoices().back().name, "Zubenelgenubi");
  for (const AIVoiceOption& voice : fallbackGeminiVoices()) {
    EXPECT_EQ(voice.displayName, voice.name);
    EXPECT_TRUE(voice.sample);
  }
  // The empty id stands for the default model and counts as Gemini here. The match is on a
  // lower-case beginning, so "Gemini-2.5" fails.
  EXPECT_TRUE(isGeminiOrDefaultModel(""));
  EXPECT_TRUE(isGeminiOrDefaultModel("gemini-2.5-flash"));
  EXPECT_FALSE(isGeminiOrDefaultModel("Gemini-2.5"));
  EXPECT_FALSE(isGeminiOrDefaultModel("gpt-live"));

  const AIModelsResponse response = AIModelsResponse::fromJson(catalogue());
  EXPECT_EQ(voicesFor(&response, "gpt-live").size(), 2u);
  // Once options are loaded their own voice list is final, even when it is empty; the fallback
  // list does not fill it.
  EXPECT_TRUE(voicesFor(&response, "silent").empty());
  // Not loaded: the fallback for an empty or gemini model (or inherited model), nothing for another.
  EXPECT_EQ(voicesFor(nullptr, "").size(), 30u);
  EXPECT_EQ(voicesFor(nullptr, "", "gemini-pro").size(), 30u);
  EXPECT_TRUE(voicesFor(nullptr, "", "gpt-live").empty());
  EXPECT_TRUE(voicesFor(nullptr, "gpt-live").empty());
  // A response without options is treated as not loaded, so a Gemini model gets the 30 fallback
  // voices.
  const AIModelsResponse empty;
  EXPECT_EQ(voicesFor(&empty, "gemini-x").size(), 30u);
}

// The language part decides, whatever its case and whether a hyphen or an underscore follows it:
// "AR_eg" is read as Arabic. A language with no recommendation gives nothing, not a general voice.
TEST(AIModelOptions, RecommendsAVoicePerLanguage) {
  struct Case {
    const char* tag;
    std::optional<std::string> voice;
  };
  for (const Case& c :
       {Case{"en", "Puck"}, Case{"pt-BR", "Laomedeia"}, Case{"zh-Hans", "Despina"}, Case{"AR_eg", "Achernar"},
        Case{"ja", "Kore"}, Case{"it", std::nullopt}, Case{"ko", std::nullopt}, Case{"", std::nullopt}}) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(recommendedVoiceForLocale(c.tag), c.voice);
  }
}

TEST(AIModelOptions, BuildsThePreviewAddressWithTheNameAsOneSegment) {
  EXPECT_EQ(voiceSampleUrl("https://content.example", "Puck"),
            "https://content.example/voice-samples/Puck.mp3");
  // The slash and the question mark are percent-encoded, so the name can neither open another path
  // segment nor begin a query. Dots are left as they are.
  EXPECT_EQ(voiceSamplePath("../x?y"), "/voice-samples/..%2Fx%3Fy.mp3");
}

}  // namespace
}  // namespace velmora
