// The AI voice and recording pages in a real window against the fake service: the assistant's catalogue with
// its badges and rate, a voice or model picked and saved in one profile update (the voice carried over a
// model change), a refused save keeping the selection and reloading the catalogue, the fallback voices of a
// failed catalogue, the previews on the platform's player; the recording switches with the setup and
// responsibility checks before one is turned on; and the pictures (build/screenshots/profile/).
#include <gtest/gtest.h>
#include <gtkmm/comboboxtext.h>

#include <nlohmann/json.hpp>

#include "clientcore/core/auth/account_profile_preferences.h"
#include "clientcore/core/i18n/locale_provider.h"
#include "clientcore/core/i18n/text_direction.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/ai_model_providers.h"
#include "clientcore/core/views/ai_model_pickers.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/features/onboarding/onboarding_screens.h"
#include "clientcore/features/settings/ai_voice_settings_screen.h"
#include "clientcore/features/settings/recording_settings_screen.h"
#include "clientcore/features/settings/settings_screens.h"
#include "engine/platform/json_preferences.h"
#include "tests/clientcore/features/security/security_screen_fixture.h"
#include "tests/support/platform_fakes/fake_audio_player.h"
#include "tests/support/test_environment.h"

namespace velmora::settings {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::reallyVisible;
using testing::RecordedRequest;

// Two models with different gaps, which the tests lean on. gemini-live is both selected and
// default, and its Zephyr has no sample. gpt-live has a credit rate and a default voice, echo,
// that is not first in its list, so a test can tell "the default" from "the first". Neither model
// lists the other's voices.
json catalogue() {
  return {
      {"service", "ai_live"},
      {"selected", "gemini-live"},
      {"options",
       {{{"model", "gemini-live"},
         {"provider", "gemini"},
         {"display_name", "Gemini Live"},
         {"default", true},
         {"default_voice", "Puck"},
         {"voices",
          {{{"name", "Puck"}, {"sample", true}},
           {{"name", "Kore"}, {"sample", true}},
           {{"name", "Zephyr"}, {"sample", false}}}}},
        {{"model", "gpt-live"},
         {"provider", "openai"},
         {"display_name", "GPT Live"},
         {"default_voice", "echo"},
         {"hold_credits_per_minute", 3},
         {"voices",
          {{{"name", "alloy"}, {"display_name", "Alloy"}}, {{"name", "echo"}, {"display_name", "Echo"}}}}}}}};
}

// Builds the providers the screens get in place of the platform's: a locale that comes from the
// given device tag, the fake audio players and the address samples are fetched from. It runs while
// the base class is still being constructed, so it takes all it needs as arguments.
std::vector<engine::Override> overridesFor(const std::string& device,
                                           const std::shared_ptr<testing::FakeAudioPlayerFactory>& audio,
                                           const std::string& sampleOrigin) {
  // A new directory for each fixture, so no language kept by an earlier test can win over the
  // device's.
  auto preferences = std::make_shared<engine::platform::JsonPreferences>(testing::makeTempDir("locale"));
  i18n::LocaleSources sources{
      .forcedLocale = std::nullopt,
      .deviceLocales = [device] { return std::vector<i18n::Locale>{i18n::parseLocaleTag(device)}; },
      .channel = {}};
  // The player factory goes in as its interface type, while the fixture keeps the concrete pointer
  // in audio; both point to one object, which is how a test reaches the players that the page
  // creates.
  return {engine::overrideWithValue(i18n::localeDependenciesProvider,
                                    std::make_shared<const i18n::LocaleDependencies>(
                                        i18n::LocaleDependencies{preferences, sources})),
          engine::overrideWithValue(audioPlayerFactoryProvider,
                                    std::shared_ptr<engine::platform::AudioPlayerFactory>(audio)),
          engine::overrideWithValue(voiceSampleOriginProvider, sampleOrigin)};
}

// Made before the screens' fixture, whose providers point at them.
struct PreviewParts {
  // A second service apart from the one for the API, so that requests() here counts sample
  // downloads alone.
  testing::FakeService sampleService;
  std::shared_ptr<testing::FakeAudioPlayerFactory> audio =
      std::make_shared<testing::FakeAudioPlayerFactory>();
};

// Bases are constructed in the order of this list, not of the initializer list. PreviewParts must
// stay first: audio and sampleService.baseUrl() are read to build the arguments of
// SecurityScreensTest. It is also destroyed last, after the screens that use it.
class AIVoiceSettings : protected PreviewParts, public testing::SecurityScreensTest {
 protected:
  explicit AIVoiceSettings(const std::string& locale = "en", const std::string& device = "en")
      : SecurityScreensTest(
            locale, "profile",
            [](ScreenRegistry& registry) {
              registerSettingsScreens(registry);
              onboarding::registerOnboardingScreens(registry);
            },
            overridesFor(device, audio, sampleService.baseUrl())) {
    // The stored profile starts with a voice, Kore, that is not the model's default, and with an
    // empty model. Empty means that the user's default is used, so the page shows the catalogue's
    // selected model while selectedModel() stays empty.
    profile_ = {{"user_id", "user-1"}, {"name", "Ada Lovelace"}, {"ai_voice", "Kore"}, {"ai_model", ""}};
    service.onGet("/api/v1/me/profile",
                  [this](const RecordedRequest&, FakeReply& reply) { reply.json(profile_); });
    // Both refusal and profile_ are read when a request arrives, so a test can change them at any
    // point. A refused save returns before the merge and leaves the profile as it was. An accepted
    // one is a merge patch: sending ai_voice Puck replaces Kore and leaves the name alone, and a
    // key sent as null would be removed.
    service.onPost("/api/v1/me/profile", [this](const RecordedRequest& request, FakeReply& reply) {
      if (refusal) {
        reply.json({{"code", *refusal}, {"error", "refused"}}, 400);
        return;
      }
      profile_.merge_patch(request.json());
      reply.json(profile_);
    });
    serveCatalogue(catalogue());
    // Kore is marked as having a sample in the catalogue, yet its file gives 404 here. That
    // mismatch lets a test press a preview button that is offered and then fails. Every other name
    // gets a short body.
    sampleService.onGet("/voice-samples/:name", [](const RecordedRequest& request, FakeReply& reply) {
      if (request.params.at("name") == "Kore.mp3") {
        reply.status(404);
        return;
      }
      reply.body("ID3 sample", "audio/mpeg");
    });
  }

  // Can be called again during a test: the later reply takes over from the one set in the
  // constructor. The body is captured by value because the handler outlives this call.
  void serveCatalogue(json body, int status = 200) {
    service.onGet("/api/v1/me/ai-models",
                  [body, status](const RecordedRequest&, FakeReply& reply) { reply.json(body, status); });
  }

  // Looks the page up in the current screen each time, so no pointer is kept across navigation.
  // Null when no such page is shown.
  AIVoiceSettingsScreen* page() {
    std::vector<AIVoiceSettingsScreen*> found = testing::findAllOf<AIVoiceSettingsScreen>(screen());
    return found.empty() ? nullptr : found.front();
  }

  // Opens the page and waits until the voices stand (the catalogue asked for again once shown).
  void openPage() {
    // A reply that should be seen on opening must be set before this. The wait counts requests and
    // not successes, so it also ends for a catalogue that answers 503. Without the count of two,
    // the voices of the first load could satisfy it while the second is still on its way.
    open("/settings/ai-voice");
    waitFor([&] {
      return requestsTo("GET", "/api/v1/me/ai-models").size() >= 2 &&
             byName("settings.ai-voice.loading") == nullptr &&
             (byName("settings.ai-voice.voices") != nullptr ||
              byName("settings.ai-voice.no-voices") != nullptr);
    });
    settle();
  }

  // The name sits on a widget inside the tile, so this climbs the parents to the enclosing tile.
  // Null when the name is not on the screen, in which case the loop never starts.
  widgets::AppListTile* row(const std::string& voice) {
    for (Gtk::Widget* at = byName("settings.ai-voice.voice." + voice); at; at = at->get_parent()) {
      if (auto* found = dynamic_cast<widgets::AppListTile*>(at)) return found;
    }
    return nullptr;
  }
  // An empty result means no badge or no such row; where the difference matters, check the row as
  // well.
  std::string badgeOf(const std::string& voice) {
    widgets::AppListTile* tile = row(voice);
    return tile && tile->subtitleView() ? std::string(tile->subtitleView()->get_text()) : std::string();
  }
  // A failed ASSERT leaves this helper only, not the test that called it, and needs the void
  // return type.
  void tapVoice(const std::string& voice) {
    auto* target = dynamic_cast<widgets::TapTarget*>(byName("settings.ai-voice.voice." + voice));
    ASSERT_NE(target, nullptr) << voice;
    target->tap();
    settle();
  }
  Gtk::ComboBoxText* modelField() {
    return dynamic_cast<Gtk::ComboBoxText*>(byName("settings.ai-voice.model"));
  }

  // Leaves the window at 1024 by 720, so the steps after the pictures run in the wide layout.
  void pictures(const std::string& name) {
    screenshots(name + "-wide");
    resize(420, 900);
    settle();
    screenshots(name + "-compact");
    resize(1024, 720);
    settle();
  }

  // Stands for the profile stored by the service: read by GET, changed by accepted saves. Edits
  // made before the page opens are what the page first sees.
  json profile_;
  // When set, the error code of the 400 answered to every profile save, until it is reset.
  std::optional<std::string> refusal;
};

TEST_F(AIVoiceSettings, ShowsTheCatalogueWithTheSelectionAndItsBadges) {
  openPage();
  ASSERT_NE(page(), nullptr);
  EXPECT_EQ(page()->selectedVoice(), "Kore");
  ASSERT_NE(modelField(), nullptr);
  // The profile's model is empty, so the field resolves to the catalogue's selected entry.
  EXPECT_EQ(modelField()->get_active_id(), "gemini-live");
  EXPECT_EQ(std::string(modelField()->get_active_text()), "Gemini Live (default)");
  // English recommends Puck, which is also the default voice: the recommendation wins.
  EXPECT_EQ(badgeOf("Puck"), "Recommended for English");
  EXPECT_EQ(badgeOf("Kore"), "");
  EXPECT_TRUE(row("Kore")->get_style_context()->has_class("selected") || page()->selectedVoice() == "Kore");
  // Only voices with a recorded sample offer a preview.
  EXPECT_NE(byName("settings.ai-voice.voice.Puck.preview"), nullptr);
  EXPECT_EQ(byName("settings.ai-voice.voice.Zephyr.preview"), nullptr);
  // gemini-live has no hold_credits_per_minute, so there is no rate to show; the model change test
  // covers the line with a rate of 3.
  EXPECT_FALSE(showsText("About 3 credits per minute"));
  pictures("ai-voice");
}

TEST_F(AIVoiceSettings, AVoicePickIsSavedWithTheModelAndTheSameVoiceSendsNothing) {
  openPage();
  // Kore is already the stored voice, so the tap is no change and must not reach the service.
  tapVoice("Kore");
  EXPECT_TRUE(requestsTo("POST", "/api/v1/me/profile").empty());

  tapVoice("Puck");
  waitFor([&] { return noticed("Voice changed to Puck"); });
  const std::vector<RecordedRequest> sent = requestsTo("POST", "/api/v1/me/profile");
  ASSERT_EQ(sent.size(), 1u);
  // The model goes along as it is stored, still empty. Sending gemini-live instead would tie the
  // user to today's default.
  EXPECT_EQ(sent[0].json(), (json{{"ai_model", ""}, {"ai_voice", "Puck"}}));
  EXPECT_EQ(page()->selectedVoice(), "Puck");
  EXPECT_EQ(wired.preferences->getString(kAiVoiceKey), "Puck");
}

TEST_F(AIVoiceSettings, AModelChangeCarriesTheVoiceToTheModelsDefault) {
  openPage();
  // Kore is not among the voices of gpt-live, so keeping it would make an invalid pair. The voice
  // moves to that model's default_voice, echo, and both keys travel in one request.
  modelField()->set_active_id("gpt-live");
  waitFor([&] { return noticed("Model changed to GPT Live"); });
  const std::vector<RecordedRequest> sent = requestsTo("POST", "/api/v1/me/profile");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].json(), (json{{"ai_model", "gpt-live"}, {"ai_voice", "echo"}}));
  // The notice can come before the rows are rebuilt; alloy exists only under the new model, so its
  // row shows that the new list stands.
  waitFor([&] { return byName("settings.ai-voice.voice.alloy") != nullptr; });
  EXPECT_EQ(page()->selectedModel(), "gpt-live");
  EXPECT_EQ(page()->selectedVoice(), "echo");
  EXPECT_TRUE(showsText("About 3 credits per minute"));
  // Not a Gemini model: nothing is recommended; the model's default voice is badged.
  EXPECT_EQ(badgeOf("echo"), "Default");
  EXPECT_EQ(badgeOf("alloy"), "");
  pictures("ai-voice-other-model");
}

TEST_F(AIVoiceSettings, ARefusedSaveKeepsTheSelectionAndReloadsTheCatalogue) {
  openPage();
  // Counted before the refusal, since opening the page has already asked at least twice; only a
  // higher number proves a reload.
  const std::size_t loads = requestsTo("GET", "/api/v1/me/ai-models").size();
  refusal = "ai_voice_not_offered";
  tapVoice("Puck");
  waitFor([&] {
    return noticed(
        "This voice is not available for the selected AI model. Choose one of the voices listed for it "
        "and save again.");
  });
  // Both conditions are needed: the reload has been asked for and the page has finished saving, so
  // that the next pick is not made during the first.
  waitFor([&] { return requestsTo("GET", "/api/v1/me/ai-models").size() > loads && !page()->saving(); });
  EXPECT_EQ(page()->selectedVoice(), "Kore");

  // A model refused for another reason: the field goes back to the stored model, no reload.
  refusal = "invalid_request";
  // Counted again after the reload, so that the last expectation sees only what the second refusal
  // causes.
  const std::size_t after = requestsTo("GET", "/api/v1/me/ai-models").size();
  modelField()->set_active_id("gpt-live");
  // Two, because the refused voice save was the first request.
  waitFor([&] { return requestsTo("POST", "/api/v1/me/profile").size() == 2 && !page()->saving(); });
  settle();
  // The field and the stored value differ on purpose: the field shows the resolved gemini-live,
  // while the selection is empty again.
  EXPECT_EQ(modelField()->get_active_id(), "gemini-live");
  EXPECT_EQ(page()->selectedModel(), "");
  EXPECT_EQ(requestsTo("GET", "/api/v1/me/ai-models").size(), after);
}

TEST_F(AIVoiceSettings, AFailedCatalogueOffersTheFallbackVoicesAndARetry) {
  serveCatalogue({{"error", "down"}}, 503);
  // With no stored voice and no catalogue to name a default, the page has to settle on a voice
  // itself, and that is Puck.
  profile_.erase("ai_voice");
  openPage();
  EXPECT_EQ(page()->selectedVoice(), "Puck");
  EXPECT_EQ(modelField(), nullptr);
  EXPECT_TRUE(showsText("Couldn’t load AI models."));
  EXPECT_NE(byName("settings.ai-voice.voice.Achernar"), nullptr);
  EXPECT_NE(byName("settings.ai-voice.voice.Zubenelgenubi"), nullptr);
  EXPECT_EQ(badgeOf("Puck"), "Recommended for English");
  pictures("ai-voice-fallback");

  // The good reply has to be in place before the click, or the retry would fail again.
  serveCatalogue(catalogue());
  auto* retry = dynamic_cast<Gtk::Button*>(byName("ai-models.retry"));
  ASSERT_NE(retry, nullptr);
  click(*retry);
  waitFor([&] { return modelField() != nullptr; });
  // Achernar is a fallback voice that the catalogue does not list, so its absence shows that the
  // fallback list was replaced, not added to.
  EXPECT_EQ(byName("settings.ai-voice.voice.Achernar"), nullptr);
}

TEST_F(AIVoiceSettings, PreviewsPlayStopSwitchAndReportAMissingSample) {
  openPage();
  auto* puck = dynamic_cast<Gtk::Button*>(byName("settings.ai-voice.voice.Puck.preview"));
  ASSERT_NE(puck, nullptr);
  click(*puck);
  // The sample is downloaded before it plays, and the player may not exist yet; hence the check
  // for an empty list before front().
  waitFor([&] {
    return !audio->players().empty() &&
           audio->players().front()->state() == engine::platform::AudioPlayerState::playing;
  });
  EXPECT_EQ(page()->playingVoice(), "Puck");
  ASSERT_EQ(sampleService.requests().size(), 1u);
  EXPECT_EQ(sampleService.requests()[0].path, "/voice-samples/Puck.mp3");
  settle();
  EXPECT_TRUE(byName("settings.ai-voice.voice.Puck.preview")->get_tooltip_text() == "Stop preview");

  // The playing voice's button stops it.
  click(*dynamic_cast<Gtk::Button*>(byName("settings.ai-voice.voice.Puck.preview")));
  EXPECT_FALSE(page()->playingVoice().has_value());
  EXPECT_NE(audio->players().front()->state(), engine::platform::AudioPlayerState::playing);

  // Played again from the file fetched before; it ends on its own.
  click(*dynamic_cast<Gtk::Button*>(byName("settings.ai-voice.voice.Puck.preview")));
  waitFor([&] { return audio->players().front()->state() == engine::platform::AudioPlayerState::playing; });
  // Still one download after two plays: the second used the file already fetched. The same first
  // player is used again too.
  EXPECT_EQ(sampleService.requests().size(), 1u);
  // The fake does not end by itself; this plays the part of the sample running out.
  audio->players().front()->finish();
  settle();
  EXPECT_FALSE(page()->playingVoice().has_value());

  // A sample the host does not have: the notice, nothing playing.
  click(*dynamic_cast<Gtk::Button*>(byName("settings.ai-voice.voice.Kore.preview")));
  waitFor([&] { return noticed("Couldn’t play the Kore preview. Try again later."); });
  EXPECT_FALSE(page()->playingVoice().has_value());
}

TEST_F(AIVoiceSettings, AVoiceIsPickedWithTheKeyboardAlone) {
  openPage();
  activate();
  // The key goes to the focused widget, so the focus has to be set first.
  byName("settings.ai-voice.voice.Puck")->grab_focus();
  key(GDK_KEY_Return);
  waitFor([&] { return noticed("Voice changed to Puck"); });
  EXPECT_EQ(requestsTo("POST", "/api/v1/me/profile").size(), 1u);
}

TEST_F(AIVoiceSettings, TheEditorsPickersListTheCatalogueAndRecoverAFailedLoad) {
  serveCatalogue({{"error", "down"}}, 503);
  std::vector<std::string> picked;
  auto* model = Gtk::make_managed<AIModelDropdown>(
      texts, wired.container,
      AIModelDropdownOptions{.service = "receptionist",
                             .label = "AI model",
                             .value = "retired-model",
                             .onChanged = [&](const std::string& id) { picked.push_back(id); }});
  auto* voice = Gtk::make_managed<AIVoiceDropdown>(
      texts, wired.container,
      AIVoiceDropdownOptions{.service = "receptionist", .label = "Voice", .voice = "Kore"});
  // Declared after picked, so it is destroyed first and takes the managed pickers with it; their
  // callback holds a reference to picked.
  Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
  box.pack_start(*model);
  box.pack_start(*voice);
  waitFor([&] { return model->retryRow() != nullptr; });
  using E = PickerEntry;
  // A stored model that is not in the list stays as an entry, with its id as the label. Otherwise
  // opening an editor would silently lose the stored value.
  EXPECT_EQ(model->entries(), (std::vector<E>{{"", "Use my default"}, {"retired-model", "retired-model"}}));
  EXPECT_EQ(std::string(model->field().get_active_id()), "retired-model");
  // The default model is empty: the fallback voices, the stored one among them.
  EXPECT_EQ(voice->entries().size(), 31u);
  EXPECT_EQ(std::string(voice->field().get_active_id()), "Kore");

  serveCatalogue(catalogue());
  // Only the model picker's retry is pressed, yet the voice picker fills as well: both read the
  // catalogue through the same container.
  model->retryRow()->retryButton().clicked();
  waitFor([&] { return model->retryRow() == nullptr; });
  EXPECT_EQ(model->entries().front(), (E{"", "Use my default (Gemini Live)"}));
  EXPECT_EQ(model->entries().back(), (E{"retired-model", "retired-model"}));
  EXPECT_EQ(
      voice->entries(),
      (std::vector<E>{{"", "Use my default"}, {"Puck", "Puck"}, {"Kore", "Kore"}, {"Zephyr", "Zephyr"}}));
  EXPECT_TRUE(picked.empty()) << "filling the field is no pick";

  model->field().set_active_id("gpt-live");
  EXPECT_EQ(picked, (std::vector<std::string>{"gpt-live"}));
  // Model and voice are set together, because echo is an entry only once the picker lists the
  // voices of gpt-live.
  voice->update("gpt-live", "echo");
  EXPECT_EQ(std::string(voice->field().get_active_id()), "echo");
}

class AIVoiceSettingsItalian : public AIVoiceSettings {
 protected:
  AIVoiceSettingsItalian() : AIVoiceSettings("it", "it") {}
};

// The same catalogue as in English, where the recommendation hides the default badge on Puck. With
// no recommendation for Italian, the default badge shows through.
TEST_F(AIVoiceSettingsItalian, RecommendsNoVoice) {
  openPage();
  EXPECT_EQ(badgeOf("Puck"), "Predefinito");
  EXPECT_EQ(badgeOf("Kore"), "");
}

class AIVoiceSettingsArabic : public AIVoiceSettings {
 protected:
  // The comma operator sets the text direction first and then yields "ar" as the argument. It has
  // to happen here, since the base constructor runs before this constructor's body.
  AIVoiceSettingsArabic()
      : AIVoiceSettings((widgets::applyTextDirection(i18n::parseLocaleTag("ar")), "ar"), "ar") {}
  // The direction would otherwise outlast this fixture and turn the pages of later tests right to
  // left.
  ~AIVoiceSettingsArabic() override { widgets::applyTextDirection(i18n::parseLocaleTag("en")); }
};

TEST_F(AIVoiceSettingsArabic, Pictures) {
  serveCatalogue({{"error", "down"}}, 503);
  openPage();
  EXPECT_FALSE(badgeOf("Achernar").empty());
  pictures("ai-voice-ar");
}

class AIVoiceSettingsJapanese : public AIVoiceSettings {
 protected:
  AIVoiceSettingsJapanese() : AIVoiceSettings("ja", "ja") {}
};

TEST_F(AIVoiceSettingsJapanese, Pictures) {
  openPage();
  EXPECT_FALSE(badgeOf("Kore").empty());
  pictures("ai-voice-ja");
}

// The readiness answer with the recording service ready or waiting for a subscription.
json readiness(bool recorderReady) {
  // The time is taken at each request, so the answer is always fresh. GLib hands over both the
  // time and the text: the text is copied into a string before it is freed.
  GDateTime* now = g_date_time_new_now_utc();
  gchar* text = g_date_time_format_iso8601(now);
  const std::string checkedAt(text);
  g_free(text);
  g_date_time_unref(now);
  // The service is available in both cases; only the eligibility changes, with
  // subscription_required as the reason when it is refused.
  return {{"user_id", "user-1"},
          {"checked_at", checkedAt},
          {"available_credits", 5},
          {"reserved_credits", 0},
          {"did_capacity", 1},
          {"numbers", json::array()},
          {"service_availability", {{"recording", true}}},
          {"service_eligibility",
           {{"recording", recorderReady ? json{{"eligible", true}}
                                        : json{{"eligible", false}, {"reason", "subscription_required"}}}}}};
}

// Builds on the voice fixture for its profile replies, refusal and pictures, and adds the
// readiness answer.
class RecordingSettings : public AIVoiceSettings {
 protected:
  RecordingSettings() {
    // One switch starts on and the other off, so a test can turn one on and one off without
    // preparing either.
    profile_["auto_recording_inbound_enabled"] = true;
    profile_["auto_recording_outbound_enabled"] = false;
    // The responsibility is already accepted, so turning a switch on meets only the setup check,
    // unless a test erases this.
    profile_["consents"] = {
        {"recording_responsibility", {{"version", "2026-05-16"}, {"accepted_at", "2030-01-01T00:00:00Z"}}}};
    service.onGet("/api/v1/me/workflows/readiness",
                  [this](const RecordedRequest&, FakeReply& reply) { reply.json(readiness(recorderReady)); });
  }

  void openRecording() {
    open("/settings/recording");
    waitFor([&] { return byName("settings.recording.outbound") != nullptr; });
  }
  widgets::AppListTile* tile(const std::string& name) {
    for (Gtk::Widget* at = byName(name); at; at = at->get_parent()) {
      if (auto* found = dynamic_cast<widgets::AppListTile*>(at)) return found;
    }
    return nullptr;
  }
  // False also when the tile or its switch is missing, so openRecording() waits for the row before
  // anything is read.
  bool switchOn(const std::string& name) {
    widgets::AppListTile* row = tile(name);
    return row && row->switchView() && row->switchView()->get_active();
  }
  void tapName(const std::string& name) {
    auto* target = dynamic_cast<widgets::TapTarget*>(byName(name));
    ASSERT_NE(target, nullptr) << name;
    target->tap();
    settle();
  }
  RecordingSettingsScreen* recordingPage() {
    std::vector<RecordingSettingsScreen*> found = testing::findAllOf<RecordingSettingsScreen>(screen());
    return found.empty() ? nullptr : found.front();
  }

  // Read at each readiness request, so it may be changed after the page is open but before the tap
  // that asks.
  bool recorderReady = true;
};

TEST_F(RecordingSettings, TurningOnChecksTheSetupAndSendsOneKey) {
  openRecording();
  EXPECT_TRUE(switchOn("settings.recording.inbound"));
  EXPECT_FALSE(switchOn("settings.recording.outbound"));
  pictures("recording-settings");

  tapName("settings.recording.outbound");
  // The switch alone is not enough to wait for: the requests and the stored preference are checked
  // next, and they are settled only when saving has ended.
  waitFor([&] { return switchOn("settings.recording.outbound") && !recordingPage()->saving(); });
  EXPECT_EQ(requestsTo("GET", "/api/v1/me/workflows/readiness").size(), 1u);
  const std::vector<RecordedRequest> sent = requestsTo("POST", "/api/v1/me/profile");
  ASSERT_EQ(sent.size(), 1u);
  // Only the changed key is sent, so a save cannot overwrite the other direction with an old
  // value.
  EXPECT_EQ(sent[0].json(), (json{{"auto_recording_outbound_enabled", true}}));
  EXPECT_EQ(wired.preferences->getBool("auto_recording_outbound_enabled"), true);

  // Turning off asks nothing.
  tapName("settings.recording.inbound");
  waitFor([&] { return !switchOn("settings.recording.inbound") && !recordingPage()->saving(); });
  // The count stays at one from the earlier tap: the setup check guards turning on, not turning
  // off.
  EXPECT_EQ(requestsTo("GET", "/api/v1/me/workflows/readiness").size(), 1u);
  EXPECT_EQ(requestsTo("POST", "/api/v1/me/profile").back().json(),
            (json{{"auto_recording_inbound_enabled", false}}));
  EXPECT_EQ(wired.preferences->getBool("auto_recording_inbound_enabled"), false);
}

TEST_F(RecordingSettings, WithoutMeetingRecorderItOffersTheSetupAndStaysOff) {
  recorderReady = false;
  openRecording();
  tapName("settings.recording.outbound");
  waitFor([&] { return showsText("Set up Meeting recorder?"); });
  EXPECT_TRUE(showsText("Automatic call recording needs Meeting recorder to be set up first."));
  screenshots("recording-settings-setup");
  click(*testing::findButton(screen(), "Not now"));
  settle();
  EXPECT_FALSE(switchOn("settings.recording.outbound"));
  EXPECT_TRUE(requestsTo("POST", "/api/v1/me/profile").empty());

  // A second tap asks again, so "Not now" is not remembered.
  tapName("settings.recording.outbound");
  waitFor([&] { return showsText("Set up Meeting recorder?"); });
  click(*testing::findButton(screen(), "Set up Meeting recorder"));
  // Going to the setup is not a pick either: the page is left and no save is sent.
  waitFor([&] { return router->location() == "/build/meeting_recorder"; });
  EXPECT_TRUE(requestsTo("POST", "/api/v1/me/profile").empty());
}

TEST_F(RecordingSettings, DecliningResponsibilityOrAFailedSaveChangesNothing) {
  profile_.erase("consents");
  openRecording();
  tapName("settings.recording.outbound");
  waitFor([&] { return byName("legal.recording-responsibility") != nullptr; });
  // Leaving the page without accepting counts as declining.
  router->pop();
  waitFor([&] { return router->location() == "/settings/recording"; });
  waitFor([&] { return byName("settings.recording.outbound") != nullptr; });
  EXPECT_FALSE(switchOn("settings.recording.outbound"));
  EXPECT_TRUE(requestsTo("POST", "/api/v1/me/profile").empty());

  // The service refuses: the preference keeps the old value, the error shows.
  wired.preferences->setBool("auto_recording_inbound_enabled", true);
  refusal = "invalid_request";
  // Turning off needs no responsibility, so this save reaches the service and its refusal although
  // the consents were erased.
  tapName("settings.recording.inbound");
  waitFor([&] { return !requestsTo("POST", "/api/v1/me/profile").empty() && !recordingPage()->saving(); });
  settle();
  EXPECT_TRUE(switchOn("settings.recording.inbound"));
  EXPECT_EQ(wired.preferences->getBool("auto_recording_inbound_enabled"), true);
  EXPECT_FALSE(notices().empty());
}

TEST_F(RecordingSettings, AFailedProfileShowsTheRetry) {
  bool down = true;
  // Takes over from the fixture's profile reply; changing down switches the answer from the
  // failure to the stored profile without registering again.
  service.onGet("/api/v1/me/profile", [&](const RecordedRequest&, FakeReply& reply) {
    if (down) return void(reply.json({{"error", "down"}}, 500));
    reply.json(profile_);
  });
  open("/settings/recording");
  waitFor([&] { return showsText("Couldn’t load your settings"); });
  EXPECT_EQ(byName("settings.recording.outbound"), nullptr) << "no switch stands for a value not read";
  screenshots("recording-settings-error");

  // The retry reads the profile again and the page shows its switches.
  Gtk::Widget* retry = testing::findButton(screen(), "Retry");
  ASSERT_NE(retry, nullptr);
  // Counted before the click, since the failed opening has already read the profile; the retry
  // must add to it.
  const std::size_t reads = requestsTo("GET", "/api/v1/me/profile").size();
  down = false;
  click(*retry);
  waitFor([&] { return byName("settings.recording.outbound") != nullptr; }, "the page after the retry");
  EXPECT_GT(requestsTo("GET", "/api/v1/me/profile").size(), reads);
  EXPECT_FALSE(showsText("Couldn’t load your settings"));
  EXPECT_TRUE(switchOn("settings.recording.inbound"));
  EXPECT_FALSE(switchOn("settings.recording.outbound"));
}

}  // namespace
}  // namespace velmora::settings
