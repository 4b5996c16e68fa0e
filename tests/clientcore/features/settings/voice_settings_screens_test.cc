// The voicemail and voice recognition pages in a real window against the fake service, recording from a
// test tone through the real GStreamer recorder: the greeting's states, the default greeting checked and
// recovered, a recording saved (its file gone after the upload), an AI greeting interrupted and recovered
// under its request id, voice recognition switched off with its sample, and the pictures of both pages in
// both palettes, compact and wide, right to left and in Japanese (build/screenshots/profile/).

#include <glib.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "clientcore/core/i18n/text_direction.h"
#include "clientcore/core/models/numbers/journaled_request_fields.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "clientcore/core/voice_clips/greeting_requests.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "clientcore/features/settings/settings_screens.h"
#include "clientcore/features/settings/voice_recognition_settings_screen.h"
#include "clientcore/features/settings/voicemail_settings_screen.h"
#include "plugins/audio_recorder/gst_audio_recorder.h"
#include "tests/clientcore/features/security/security_screen_fixture.h"
#include "tests/support/platform_fakes/fake_audio_player.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora::settings {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;

// Drives both pages by widget name in a live window and checks what they show, store and send. The
// shared fixture signs in "user-1", swaps in a tone recorder and a fake player, and answers the
// profile routes from one JSON value that handlers and tests can change. A test registers its
// routes and writes any journal record first, then opens a page, clicks, and waits for a widget,
// text, notice or request before it checks anything. That order matters because the pages load
// asynchronously and read the profile and the journal as they open.
constexpr const char* kTone = "audiotestsrc is-live=true wave=sine freq=440 volume=0.5";

// Gives every recorder the tone as its source, so recording runs the real pipeline without a
// microphone. The source is live, so it produces sound at real-time pace and a clip is only as
// long as the time actually waited.
class ToneRecorders : public engine::platform::AudioRecorderFactory {
 public:
  std::unique_ptr<engine::platform::AudioRecorder> createRecorder() override {
    return std::make_unique<plugins::GstAudioRecorder>(kTone);
  }
};

// Everything is switched on here, with both a greeting and a voice sample present. Tests that need
// another starting point change single keys of their copy before serving it.
json voiceProfile() {
  return {{"user_id", "user-1"},
          {"name", "Ada Lovelace"},
          {"email", "ada@example.com"},
          {"voicemail_enabled", true},
          {"custom_voicemail", true},
          {"voicemail_greeting_url", "https://cdn.velmora.example/greeting.wav"},
          {"voice_recognition_enabled", true},
          {"custom_voice_recognition", true},
          {"consents", {{"biometric", {{"version", "2026-05-16"}, {"accepted_at", "2026-05-20T10:00:00Z"}}}}},
          {"locale", "en"}};
}

// Only playback is faked. The recorder stays real, so tests can check actual files on disk and
// actual WAV bytes in an upload.
std::vector<engine::Override> audio() {
  return {engine::overrideWithValue(
              audioRecorderFactoryProvider,
              std::shared_ptr<engine::platform::AudioRecorderFactory>(std::make_shared<ToneRecorders>())),
          engine::overrideWithValue(audioPlayerFactoryProvider,
                                    std::shared_ptr<engine::platform::AudioPlayerFactory>(
                                        std::make_shared<testing::FakeAudioPlayerFactory>()))};
}

class VoiceSettingsTest : public testing::SecurityScreensTest {
 protected:
  explicit VoiceSettingsTest(const std::string& locale = "en")
      : SecurityScreensTest(locale, "profile", registerSettingsScreens, audio()) {
    // The greeting journal keeps its record under the signed-in user.
    testing::runUntilDone(wired.keyring->write(std::string(AuthTokens::kUserIdKey), "user-1"));
    service.onGet("/api/v1/me/voicemail/greeting", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"url", ""}});
    });
    service.onGet("/api/v1/me/voice-recognition/sample", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"url", ""}});
    });
  }

  // Copies the profile, so later edits to the caller's JSON have no effect until it is served
  // again. The handlers read the member when a request arrives, so a handler that changes it, as
  // the sample upload does, alters the next answer. Calling this twice is fine, since both
  // registrations answer from the same member.
  void serveProfile(const json& profile) {
    profile_ = profile;
    service.onGet("/api/v1/me/profile",
                  [this](const RecordedRequest&, FakeReply& reply) { reply.json(profile_); });
    service.onPost("/api/v1/me/profile", [this](const RecordedRequest& request, FakeReply& reply) {
      // A JSON merge patch changes only the keys that were sent: {"voicemail_enabled": false}
      // flips that key and keeps the rest, while a null would remove its key. The reply is the
      // whole merged profile, not just the change.
      profile_.merge_patch(request.json());
      reply.json(profile_);
    });
  }

  // Opens the page and waits until `loaded` is there and can be used (a button is drawn before the page
  // knows whether it may act).
  void openPage(const std::string& location, const std::string& loaded) {
    router->go(location);
    // The widget may not exist yet, hence the null check. Sensitivity in GTK also takes the
    // parents into account, so a button inside a disabled section doesn't count as ready.
    waitFor([&] {
      Gtk::Widget* shown = byName(loaded);
      return shown != nullptr && shown->is_sensitive();
    });
    settle();
  }

  // Records about a second of the tone and stops.
  void recordClip(const std::string& prefix) {
    // The same button starts and stops the recording, so the text has to appear before the second
    // click can mean "stop".
    clickName(prefix + ".record");
    waitFor([&] { return showsText("Recording…"); });
    // Measured on GLib's monotonic clock, in microseconds, and not on the fixture's clock: the
    // live tone needs real time to pass, which advancing a test clock would not give it.
    const auto until = g_get_monotonic_time() + G_USEC_PER_SEC;
    waitFor([&] { return g_get_monotonic_time() > until; });
    clickName(prefix + ".record");
    // Returns only once the clip is up for review, so callers can read the page's capture straight
    // away.
    waitFor([&] { return byName(prefix + ".new-recording") != nullptr; });
  }

  // Expects the window to be wide on entry and leaves it at 1024 by 720, so the steps after a
  // picture, and the next call, work on the wide layout again. Each resize settles before the next
  // picture or step.
  void pictures(const std::string& name) {
    screenshots(name + "-wide");
    resize(420, 900);
    settle();
    screenshots(name + "-compact");
    resize(1024, 720);
    settle();
  }

  // The profile as the service currently holds it. Both profile handlers use it, and the voice
  // recognition test also changes it from its upload and delete handlers to act out the service's
  // side of those calls.
  json profile_;
};

class VoicemailSettings : public VoiceSettingsTest {};

// Walks one open page through two situations: first a custom greeting, then none, where the status
// check moves from "not found" to a saved output that can be applied. The same status handler
// serves both checks and changes its answer through a local variable.
TEST_F(VoicemailSettings, ShowsTheGreetingAndFollowsTheDefaultOne) {
  json profile = voiceProfile();
  serveProfile(profile);
  openPage("/settings/voicemail", "settings.voicemail.greeting");
  EXPECT_TRUE(showsText("Your recording"));
  EXPECT_TRUE(showsText("Record a new greeting"));
  pictures("voicemail-settings");

  // No greeting at all: the default greeting's status, checked with the service.
  profile["custom_voicemail"] = false;
  profile["voicemail_greeting_url"] = "";
  serveProfile(profile);
  // The page stays open, so it learns of the change only when the provider is invalidated and the
  // profile is fetched again. The new profile has to be served first, or the fetch would bring
  // back the old one.
  wired.container.invalidate(profileProvider);
  waitFor([&] { return showsText("Your default greeting isn’t ready yet."); });
  // Captured by reference by the handler below: while it is empty the service answers 404, and
  // once set its value is reported as the request's state.
  std::string state;
  service.onGet("/api/v1/me/voicemail/requests/:id", [&](const RecordedRequest& request, FakeReply& reply) {
    // The default greeting is looked up under a fixed id, unlike an AI greeting, whose request
    // gets an id of its own.
    EXPECT_EQ(request.params.at("id"), VoicemailSettingsScreen::kDefaultGreetingRequestId);
    if (state.empty()) {
      // The code in the body is arbitrary, so the page has to recognise a missing greeting without
      // relying on a particular code.
      reply.json({{"code", "whatever"}}, 404);
      return;
    }
    reply.json({{"request_id", request.params.at("id")}, {"state", state}});
  });
  clickName("settings.voicemail.default-check");
  waitFor([&] { return showsText("No default greeting found yet. Check again in a moment."); });
  // With nothing saved there is nothing to apply, so the retry must not be offered yet. It appears
  // after the next check, when the state is "output_saved".
  EXPECT_EQ(byName("settings.voicemail.default-retry"), nullptr);
  state = "output_saved";
  clickName("settings.voicemail.default-check");
  waitFor([&] { return byName("settings.voicemail.default-retry") != nullptr; });
  service.onPost("/api/v1/me/voicemail/default/recover",
                 [](const RecordedRequest& request, FakeReply& reply) {
                   // Echoes the key the page sent, or an empty value if it sent none.
                   reply.header("Idempotency-Key", request.headers.get("Idempotency-Key").value_or(""));
                   reply.json({{"status", "recovered"}});
                 });
  clickName("settings.voicemail.default-retry");
  // The result has to show twice: as text on the page and as a notice.
  waitFor([&] { return showsText("Default greeting applied") && noticed("Default greeting applied"); });
  pictures("voicemail-settings-default");
}

// Follows one clip from recording to upload. The file must exist while the clip is under review
// and be gone once the greeting is saved, and the page must then show a current greeting again.
TEST_F(VoicemailSettings, ARecordedGreetingIsUploadedAndItsFileRemoved) {
  serveProfile(voiceProfile());
  std::vector<std::string> uploads;
  service.onPost("/api/v1/me/voicemail/upload", [&](const RecordedRequest& request, FakeReply& reply) {
    uploads.push_back(request.body);
    reply.json({{"url", "https://cdn.velmora.example/new.wav"}});
  });
  openPage("/settings/voicemail", "settings.voicemail.greeting");
  recordClip("settings.voicemail");
  // The clip's path isn't visible in any widget, so it is read from the page object itself.
  // Exactly one page may be open, or it would be unclear whose clip is checked.
  const std::vector<VoicemailSettingsScreen*> pages = testing::findAllOf<VoicemailSettingsScreen>(screen());
  ASSERT_EQ(pages.size(), 1u);
  VoicemailSettingsScreen* page = pages[0];
  ASSERT_TRUE(page->capture().clip());
  // A copy, because the path is still needed after the save, when the page may no longer hold the
  // clip.
  const std::string file = *page->capture().clip();
  EXPECT_TRUE(g_file_test(file.c_str(), G_FILE_TEST_EXISTS));
  EXPECT_EQ(byName("settings.voicemail.greeting"), nullptr) << "the current greeting shows beside a new one";
  pictures("voicemail-settings-new-recording");

  clickName("settings.voicemail.save");
  waitFor([&] { return noticed("Greeting saved"); });
  ASSERT_EQ(uploads.size(), 1u);
  // The body is searched as raw bytes: the form part must be called "file", and "RIFF", which
  // opens every WAV file, must appear in the contents.
  EXPECT_NE(uploads[0].find("name=\"file\""), std::string::npos);
  EXPECT_NE(uploads[0].find("RIFF"), std::string::npos) << "the upload is not the WAV file";
  EXPECT_FALSE(g_file_test(file.c_str(), G_FILE_TEST_EXISTS)) << "the uploaded clip stayed on disk";
  waitFor([&] { return byName("settings.voicemail.greeting") != nullptr; });

  // Switching voicemail off writes that one key.
  clickName("settings.voicemail.enabled");
  waitFor([&] { return !requestsTo("POST", "/api/v1/me/profile").empty(); });
  // Compares the whole body, so sending any other profile key along with the switch would fail
  // here.
  EXPECT_EQ(requestsTo("POST", "/api/v1/me/profile").back().json(), json({{"voicemail_enabled", false}}));
  waitFor([&] { return byName("settings.voicemail.record") == nullptr; });
}

// The first send fails with 504 and leaves the request in the journal; the second succeeds.
// Comparing the two idempotency keys shows that the retry repeats the first request and doesn't
// start another.
TEST_F(VoicemailSettings, AnInterruptedGenerationIsRecoveredUnderItsRequestId) {
  serveProfile(voiceProfile());
  std::vector<std::string> keys;
  // Read by the handler on each request, so setting it to 200 later makes the same route succeed.
  int status = 504;
  service.onPost("/api/v1/me/voicemail/generate", [&](const RecordedRequest& request, FakeReply& reply) {
    const std::string key = request.headers.get("Idempotency-Key").value_or("");
    keys.push_back(key);
    reply.header("Idempotency-Key", key);
    if (status != 200) {
      reply.json({{"code", "upstream_timeout"}}, status);
      return;
    }
    reply.json({{"status", "generated"}, {"url", "https://cdn.velmora.example/ai.wav"}});
  });
  openPage("/settings/voicemail", "settings.voicemail.generate");
  EXPECT_TRUE(
      showsText("A new AI greeting uses available credits, and recorded greetings are free. Adding "
                "credits doesn’t retry anything automatically."));
  clickName("settings.voicemail.generate");
  waitFor([&] { return byName("settings.voicemail.generate.retry") != nullptr; });
  EXPECT_TRUE(
      showsText("A greeting request is unfinished. Check its status or retry it, which won’t generate its "
                "audio again if it’s already saved."));
  pictures("voicemail-settings-greeting-recovery");

  // The page opened again (a restart's view of the journal) still offers the same request.
  router->go("/settings");
  settle();
  openPage("/settings/voicemail", "settings.voicemail.generate.retry");
  status = 200;
  clickName("settings.voicemail.generate.retry");
  waitFor([&] { return noticed("Default greeting restored"); });
  // Exactly two sends, one per click: reopening the page must not send anything by itself.
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[1], keys[0]);
  // Both conditions are needed: the finished request has to leave the page, and asking for a new
  // greeting has to be possible again.
  waitFor([&] {
    return byName("settings.voicemail.generate") != nullptr &&
           byName("settings.voicemail.generate.retry") == nullptr;
  });
}

TEST_F(VoicemailSettings, AnUnreadableRequestStaysUntilTheUserDismissesIt) {
  serveProfile(voiceProfile());
  // A record the journal cannot read (of a newer client, say) under this account.
  auto storage = std::make_shared<SQLiteRecordStorage>(std::string(kGreetingStoreName) + ".db");
  // The journal's key depends on the user, and the store is built for the service's address. Both
  // have to match what the page uses, or it would find no record and simply offer a new greeting.
  GreetingRequestStore journal(storage, service.baseUrl() + "/api/v1");
  testing::runUntilDone(storage->transaction(
      journal.key("user-1"),
      [](const std::optional<std::string>&, RecordWrite& write) { write(R"({"version":2})"); }));
  openPage("/settings/voicemail", "settings.voicemail.generate.load");
  EXPECT_TRUE(
      showsText("Couldn’t safely read or update the saved request. Recover it before starting another, and "
                "don’t clear app data to retry."));
  EXPECT_EQ(byName("settings.voicemail.generate"), nullptr)
      << "a new paid request is offered over an unknown one";
  // Loading again leaves the record as it is, so the page must still offer the load control and
  // not quietly move on to a new request.
  clickName("settings.voicemail.generate.load");
  waitFor([&] { return byName("settings.voicemail.generate.load") != nullptr; });
  clickName("settings.voicemail.generate.dismiss");
  waitFor([&] { return byName("settings.voicemail.generate") != nullptr; });
  // The callback returns the current text without writing, which turns the transaction into a
  // plain read. An empty optional means that dismissing removed the record itself, not only the
  // message.
  EXPECT_FALSE(testing::runUntilDone(
      storage->transaction(journal.key("user-1"),
                           [](const std::optional<std::string>& current, RecordWrite&) { return current; })));
}

// A request sent as often as the journal allows can never be sent again, whatever the service reports of
// it: the control says what is unknown and offers the discard, so a new greeting can be asked for.
TEST_F(VoicemailSettings, ARequestOutOfAttemptsCanBeDiscardedAfterTheWarning) {
  serveProfile(voiceProfile());
  // Starts from a valid request and raises only its attempt count to the limit. It is stored in
  // the request's own text form, so the page can read it, unlike the record in the test above.
  PendingGreetingRequest spent = PendingGreetingRequest::create("user-1");
  spent.attempts = journal_fields::kMaxAttempts;
  auto storage = std::make_shared<SQLiteRecordStorage>(std::string(kGreetingStoreName) + ".db");
  GreetingRequestStore journal(storage, service.baseUrl() + "/api/v1");
  testing::runUntilDone(storage->transaction(
      journal.key("user-1"),
      [text = spent.storedText()](const std::optional<std::string>&, RecordWrite& write) { write(text); }));
  // Reports the request as still pending, the answer that would otherwise invite waiting or
  // another try.
  service.onGet("/api/v1/me/voicemail/requests/:id",
                [id = spent.requestId](const RecordedRequest&, FakeReply& reply) {
                  reply.json({{"request_id", id}, {"state", "pending"}});
                });
  openPage("/settings/voicemail", "settings.voicemail.generate.discard");
  EXPECT_EQ(byName("settings.voicemail.generate.retry"), nullptr) << "no send is left";
  EXPECT_TRUE(showsText(
      "This request was sent as often as this app allows and can’t be sent again. We can’t tell whether your "
      "greeting was made: if it was, it appears with your greetings. Discarding only removes it from this "
      "device."));
  // A status check is still allowed with no attempts left, since it only asks about the request
  // and sends nothing to be generated.
  clickName("settings.voicemail.generate.check");
  waitFor([&] { return byName("settings.voicemail.generate.state") != nullptr; });
  ASSERT_NE(byName("settings.voicemail.generate.discard"), nullptr) << "a pending report keeps the way out";
  pictures("voicemail-settings-greeting-out-of-attempts");
  clickName("settings.voicemail.generate.discard");
  waitFor([&] { return byName("settings.voicemail.generate") != nullptr; });
  EXPECT_FALSE(testing::runUntilDone(
      storage->transaction(journal.key("user-1"),
                           [](const std::optional<std::string>& current, RecordWrite&) { return current; })));
}

class VoicemailSettingsArabic : public VoiceSettingsTest {
 protected:
  // The comma operator sets the text direction before the base constructor runs, so the window is
  // already built right to left. Setting it in the constructor body would come after the window
  // exists.
  VoicemailSettingsArabic()
      : VoiceSettingsTest((widgets::applyTextDirection(i18n::parseLocaleTag("ar")), "ar")) {}
  // The direction outlives this fixture, so it is put back to left to right for the tests that
  // follow in the same process.
  ~VoicemailSettingsArabic() override { widgets::applyTextDirection(i18n::parseLocaleTag("en")); }
};

TEST_F(VoicemailSettingsArabic, Pictures) {
  serveProfile(voiceProfile());
  openPage("/settings/voicemail", "settings.voicemail.greeting");
  pictures("voicemail-settings-ar");
  openPage("/settings/voice-recognition", "settings.voice-recognition.sample");
  pictures("voice-recognition-settings-ar");
}

class VoicemailSettingsJapanese : public VoiceSettingsTest {
 protected:
  // Japanese runs left to right like the default, so no direction has to be set or restored here.
  VoicemailSettingsJapanese() : VoiceSettingsTest("ja") {}
};

TEST_F(VoicemailSettingsJapanese, Pictures) {
  serveProfile(voiceProfile());
  openPage("/settings/voicemail", "settings.voicemail.greeting");
  pictures("voicemail-settings-ja");
  openPage("/settings/voice-recognition", "settings.voice-recognition.sample");
  pictures("voice-recognition-settings-ja");
}

class VoiceRecognitionSettings : public VoiceSettingsTest {};

// Takes the page through a full cycle: no sample, one recorded and saved, then recognition
// switched off and the sample deleted. The handlers keep the served profile in step, so the page
// sees the result of each call when it reads the profile again.
TEST_F(VoiceRecognitionSettings, ASampleIsRecordedAndSavedThenSwitchedOffWithIt) {
  json profile = voiceProfile();
  profile["custom_voice_recognition"] = false;
  serveProfile(profile);
  std::vector<std::string> uploads;
  service.onPost("/api/v1/me/voice-recognition/upload",
                 [&](const RecordedRequest& request, FakeReply& reply) {
                   uploads.push_back(request.body);
                   // Without this the profile would go on saying that there is no sample, and the
                   // page could not show one after the save.
                   profile_["custom_voice_recognition"] = true;
                   reply.json({{"status", "ready"}});
                 });
  std::vector<std::string> order;
  service.on("DELETE", "/api/v1/me/voice-recognition/sample", [&](const RecordedRequest&, FakeReply& reply) {
    order.push_back("delete");
    profile_["custom_voice_recognition"] = false;
    reply.json(json::object());
  });
  openPage("/settings/voice-recognition", "settings.voice-recognition.record");
  EXPECT_TRUE(showsText("Record a voice sample"));
  EXPECT_TRUE(showsText("Labels you in call transcripts using a sample of your voice."));
  pictures("voice-recognition-settings-first");

  recordClip("settings.voice-recognition");
  clickName("settings.voice-recognition.save");
  waitFor([&] { return noticed("Voice sample saved"); });
  ASSERT_EQ(uploads.size(), 1u);
  // Saving a sample also posts the switch as on, even though the served profile already has it on.
  // This is the first of the two profile posts counted below.
  EXPECT_EQ(requestsTo("POST", "/api/v1/me/profile").back().json(),
            json({{"voice_recognition_enabled", true}}));
  waitFor([&] { return byName("settings.voice-recognition.sample") != nullptr; });
  EXPECT_TRUE(showsText("Labels you in call transcripts. Turning this off deletes your voice sample."));
  pictures("voice-recognition-settings");

  // Off with a sample: asked first, then the sample goes before the profile changes.
  clickName("settings.voice-recognition.enabled");
  waitFor([&] { return showsText("Turn off voice recognition?"); });
  click(*testing::findButton(screen(), "Turn off and delete"));
  // One delete and a second profile post: the first post came from saving the sample, so a count
  // of one would mean that switching off has not been written yet.
  waitFor([&] { return order.size() == 1 && requestsTo("POST", "/api/v1/me/profile").size() == 2; });
  EXPECT_EQ(requestsTo("POST", "/api/v1/me/profile").back().json(),
            json({{"voice_recognition_enabled", false}}));
  waitFor([&] { return byName("settings.voice-recognition.record") == nullptr; });
}

}  // namespace
// A discarded recording is dropped: nothing is uploaded and the page offers to record again, on both pages.
TEST_F(VoiceRecognitionSettings, ADiscardedRecordingIsDroppedOnBothPages) {
  json profile = voiceProfile();
  // Starts without a sample, so the voice recognition page opens on its record button. The
  // voicemail page offers recording beside its current greeting, so it needs no such change.
  profile["custom_voice_recognition"] = false;
  serveProfile(profile);
  for (const auto& [location, prefix] :
       {std::pair<std::string, std::string>{"/settings/voice-recognition", "settings.voice-recognition"},
        std::pair<std::string, std::string>{"/settings/voicemail", "settings.voicemail"}}) {
    SCOPED_TRACE(prefix);
    openPage(location, prefix + ".record");
    recordClip(prefix);
    // Refers into the page that is open in this round, so it is valid only until the next round
    // opens the other page. Keeping the reference lets the same capture be checked before and
    // after the discard.
    VoiceClipCapture& capture =
        location == "/settings/voicemail"
            ? testing::findAllOf<VoicemailSettingsScreen>(screen()).at(0)->capture()
            : testing::findAllOf<VoiceRecognitionSettingsScreen>(screen()).at(0)->capture();
    ASSERT_TRUE(capture.clip());
    clickName(prefix + ".discard");
    waitFor([&] { return byName(prefix + ".record") != nullptr; });
    EXPECT_EQ(byName(prefix + ".new-recording"), nullptr);
    EXPECT_FALSE(capture.clip());
  }
  // Checked after the loop, so an upload sent late by the first page would be caught as well.
  EXPECT_TRUE(requestsTo("POST", "/api/v1/me/voice-recognition/upload").empty());
  EXPECT_TRUE(requestsTo("POST", "/api/v1/me/voicemail/upload").empty());
}

// A recording left running stops at its limit, keeps the clip for review and says why.
TEST_F(VoicemailSettings, ARecordingStopsAtItsLimitAndSaysSo) {
  serveProfile(voiceProfile());
  openPage("/settings/voicemail", "settings.voicemail.record");
  clickName("settings.voicemail.record");
  waitFor([&] { return showsText("Recording…"); });
  // The limit runs on the fixture's clock, so 15 seconds pass at once. The recording must already
  // be running, which the wait above ensures, or there would be no limit to reach.
  clock.advance(std::chrono::seconds(15));
  waitFor([&] { return noticed("Recording stopped at the 15-second limit"); });
  waitFor([&] { return byName("settings.voicemail.new-recording") != nullptr; });
  const std::vector<VoicemailSettingsScreen*> pages = testing::findAllOf<VoicemailSettingsScreen>(screen());
  ASSERT_EQ(pages.size(), 1u);
  // Nobody clicked stop here, so the page itself must have ended the recording, and the clip must
  // survive it.
  EXPECT_FALSE(pages[0]->recording());
  EXPECT_TRUE(pages[0]->capture().clip());
}

}  // namespace velmora::settings
