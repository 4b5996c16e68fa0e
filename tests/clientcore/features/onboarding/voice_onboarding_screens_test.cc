// The voice recognition and voicemail onboarding steps in a real window against the fake service, recording a
// test tone through the real recorder: a greeting recorded and saved (the step closes with voicemail on, the
// clip gone from disk), a generated greeting whose profile update fails staying journaled until a retry, a
// sample that waits for the biometric consent, a skip that closes even when the service is down, and the
// pictures of both steps in both palettes, compact and wide, right to left and in Japanese
// (build/screenshots/onboarding/).

#include "clientcore/features/onboarding/voice_onboarding_screens.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "clientcore/core/i18n/text_direction.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "plugins/audio_recorder/gst_audio_recorder.h"
#include "tests/clientcore/features/onboarding/onboarding_screen_fixture.h"
#include "tests/support/platform_fakes/fake_audio_player.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Feeds the recorder a live GStreamer test source in place of a microphone: a 440 Hz sine at half
// volume. Because the source is live, it delivers sound at real-time pace, so a clip gets as long
// as the test lets it run.
class ToneRecorders : public engine::platform::AudioRecorderFactory {
 public:
  std::unique_ptr<engine::platform::AudioRecorder> createRecorder() override {
    return std::make_unique<plugins::GstAudioRecorder>(
        "audiotestsrc is-live=true wave=sine freq=440 volume=0.5");
  }
};

// Goes to the base fixture's constructor, so the screens meet these factories from the start.
// Recording is real and playback is faked, so neither a capture device nor a sound output is
// needed.
std::vector<engine::Override> audio() {
  return {engine::overrideWithValue(
              audioRecorderFactoryProvider,
              std::shared_ptr<engine::platform::AudioRecorderFactory>(std::make_shared<ToneRecorders>())),
          engine::overrideWithValue(audioPlayerFactoryProvider,
                                    std::shared_ptr<engine::platform::AudioPlayerFactory>(
                                        std::make_shared<FakeAudioPlayerFactory>()))};
}

// Names neither voice recognition nor voicemail, so whatever the tests find about them in
// profileWrites came from the step itself.
json stepProfile() {
  return {{"user_id", "user-1"}, {"name", "Ada Lovelace"}, {"email", "ada@example.com"}, {"locale", "en"}};
}

class VoiceOnboardingTest : public OnboardingScreensTest {
 protected:
  explicit VoiceOnboardingTest(const std::string& locale = "en") : OnboardingScreensTest(locale, audio()) {
    serveProfile(stepProfile());
    service.onPost("/api/v1/me/profile", [this](const RecordedRequest& request, FakeReply& reply) {
      // Recorded before the status is looked at, so a refused update counts as well. The skip test
      // relies on this: its write is answered with 503 and still has to be found here.
      profileWrites.push_back(request.json());
      if (profileStatus != 200) {
        reply.json({{"error", "down"}}, profileStatus);
        return;
      }
      reply.json(json::object());
    });
  }

  // The step opened above the actions page, as the number screens push it.
  void openStep(const std::string& location, const std::string& loaded) {
    // Puts the actions page underneath, so that closing the step has somewhere to return to. It
    // also lets a test call this twice, since the second call starts from the actions page again
    // and not from the step opened before.
    router->go("/actions");
    router->push(location);
    // The caller names a widget of the loaded step, so the test goes on only once that widget can
    // be clicked.
    waitFor([&] { return byName(loaded) != nullptr; });
    settle();
  }

  void recordClip(const std::string& prefix) {
    clickName(prefix + ".record");
    waitFor([&] { return showsText("Stop recording"); });
    const auto until = g_get_monotonic_time() + G_USEC_PER_SEC;
    waitFor([&] { return g_get_monotonic_time() > until; });
    clickName(prefix + ".record");
    waitFor([&] { return byName(prefix + ".save") != nullptr; });
  }

  // Also true before a step has appeared, so it says something only after openStep has returned.
  bool closed(const std::string& name) { return byName(name) == nullptr; }

  void pictures(const std::string& name) { screenshots(name); }

  std::vector<json> profileWrites;
  // Read at each request, so a test can refuse one update and accept the next without serving the
  // path again.
  int profileStatus = 200;
};

class VoicemailOnboarding : public VoiceOnboardingTest {};

TEST_F(VoicemailOnboarding, ARecordedGreetingSwitchesVoicemailOnAndCloses) {
  std::vector<std::string> uploads;
  service.onPost("/api/v1/me/voicemail/upload", [&](const RecordedRequest& request, FakeReply& reply) {
    uploads.push_back(request.body);
    reply.json({{"url", "https://cdn.velmora.example/g.wav"}});
  });
  openStep("/onboarding/voicemail", "onboarding.voicemail.recorder.record");
  EXPECT_TRUE(showsText("Record your voicemail greeting"));
  EXPECT_TRUE(showsText("Up to 15 seconds"));
  pictures("voicemail-step");

  clickName("onboarding.voicemail.recorder.record");
  waitFor([&] { return showsText("Stop recording"); });
  settle();
  EXPECT_FALSE(sensitive("onboarding.voicemail.skip_default"))
      << "an AI greeting can start beside a recording";
  EXPECT_TRUE(sensitive("onboarding.voicemail.close"));
  // Lets the tone run for one real second: the monotonic clock counts microseconds, and
  // G_USEC_PER_SEC is 1,000,000 of them. A change of the wall clock does not shorten or stretch
  // the wait.
  const auto until = g_get_monotonic_time() + G_USEC_PER_SEC;
  waitFor([&] { return g_get_monotonic_time() > until; });
  // The record button also stops the recording. The save button appears only with a finished clip,
  // so waiting for it keeps the test from reading the clip too early.
  clickName("onboarding.voicemail.recorder.record");
  waitFor([&] { return byName("onboarding.voicemail.recorder.save") != nullptr; });
  EXPECT_TRUE(showsText("Greeting recorded"));
  auto* step = dynamic_cast<onboarding::VoicemailOnboardingScreen*>(byName("onboarding.voicemail"));
  ASSERT_NE(step, nullptr);
  ASSERT_TRUE(step->recorder().capture().clip());
  // Copied while the step is still open. Saving closes the step, and the path is needed after that
  // to check that the file has gone.
  const std::string file = *step->recorder().capture().clip();
  pictures("voicemail-step-recorded");

  clickName("onboarding.voicemail.recorder.save");
  waitFor([&] { return closed("onboarding.voicemail"); });
  ASSERT_EQ(uploads.size(), 1u);
  // RIFF is the tag a WAV file begins with. It is searched for anywhere in the body, because an
  // upload can carry other bytes around the clip.
  EXPECT_NE(uploads[0].find("RIFF"), std::string::npos);
  ASSERT_EQ(profileWrites.size(), 1u);
  // Compares the whole object, so an extra key in the update fails the test just as a missing one
  // does.
  EXPECT_EQ(profileWrites[0], json({{"voicemail_enabled", true}, {"voicemail_onboarding_completed", true}}));
  EXPECT_FALSE(g_file_test(file.c_str(), G_FILE_TEST_EXISTS)) << "the uploaded clip stayed on disk";
  EXPECT_EQ(router->location(), "/actions");
}

TEST_F(VoicemailOnboarding, AGeneratedGreetingWhoseProfileUpdateFailsStaysJournaled) {
  std::vector<std::string> keys;
  service.onPost("/api/v1/me/voicemail/generate", [&](const RecordedRequest& request, FakeReply& reply) {
    const std::string key = request.headers.get("Idempotency-Key").value_or("");
    keys.push_back(key);
    // Echoes the key the request came with. The same key is kept in the list, so the two attempts
    // can be compared at the end.
    reply.header("Idempotency-Key", key);
    reply.json({{"status", "generated"}, {"url", "https://cdn.velmora.example/ai.wav"}});
  });
  // Generating succeeds and only the profile update after it is refused. The step therefore has to
  // stay open with a retry, although the greeting itself was made.
  profileStatus = 500;
  openStep("/onboarding/voicemail", "onboarding.voicemail.skip_default");
  clickName("onboarding.voicemail.skip_default");
  waitFor([&] { return byName("onboarding.voicemail.skip_default.retry") != nullptr; });
  EXPECT_FALSE(closed("onboarding.voicemail"));
  pictures("voicemail-step-recovery");

  profileStatus = 200;
  clickName("onboarding.voicemail.skip_default.retry");
  waitFor([&] { return closed("onboarding.voicemail"); });
  // The first click and the retry each reach the generate path, which makes two requests. They
  // must carry one key, which marks the second as a repeat of the first.
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[1], keys[0]) << "the retry is a new paid request";
  // The refused update is in the list too, so the last entry is the one the retry sent.
  EXPECT_EQ(profileWrites.back(),
            json({{"voicemail_enabled", true}, {"voicemail_onboarding_completed", true}}));
}

class VoiceRecognitionOnboarding : public VoiceOnboardingTest {};

TEST_F(VoiceRecognitionOnboarding, RecordingWaitsForTheConsentAndSkippingClosesAnyway) {
  openStep("/onboarding/voice-recognition", "onboarding.voice_recognition.recorder.record");
  EXPECT_TRUE(showsText("Add a voice sample"));
  pictures("voice-recognition-step");
  // Without the biometric consent the consent page comes first; backing out of it records nothing.
  clickName("onboarding.voice_recognition.recorder.record");
  waitFor([&] { return router->location() == routes::legalBiometricConsent.str(); });
  router->pop();
  waitFor([&] { return byName("onboarding.voice_recognition.recorder.record") != nullptr; });
  settle();
  // Checked after the page has settled, so a recording that started late on the way back from the
  // consent page would be seen.
  EXPECT_FALSE(showsText("Stop recording"));

  profileStatus = 503;
  clickName("onboarding.voice_recognition.skip");
  waitFor([&] { return closed("onboarding.voice_recognition"); });
  // Exactly one write: the visit to the consent page sent none, and the refused skip was not sent
  // a second time.
  ASSERT_EQ(profileWrites.size(), 1u);
  EXPECT_EQ(profileWrites[0], json({{"voice_recognition_onboarding_completed", true}}));
}

class VoiceOnboardingArabic : public VoiceOnboardingTest {
 protected:
  // The comma expression sets the text direction while the base's argument is being evaluated,
  // then yields "ar" as the locale. In the constructor body the call would come only after the
  // base fixture had been built left to right.
  VoiceOnboardingArabic()
      : VoiceOnboardingTest((widgets::applyTextDirection(i18n::parseLocaleTag("ar")), "ar")) {}
  // The direction is set outside the fixture object and would outlast it, so it is put back for
  // the tests that follow in the same process.
  ~VoiceOnboardingArabic() override { widgets::applyTextDirection(i18n::parseLocaleTag("en")); }
};

TEST_F(VoiceOnboardingArabic, Pictures) {
  openStep("/onboarding/voicemail", "onboarding.voicemail.recorder.record");
  pictures("voicemail-step-ar");
  openStep("/onboarding/voice-recognition", "onboarding.voice_recognition.recorder.record");
  pictures("voice-recognition-step-ar");
}

class VoiceOnboardingJapanese : public VoiceOnboardingTest {
 protected:
  // Passes only the locale, since Japanese runs left to right here and needs no change of
  // direction.
  VoiceOnboardingJapanese() : VoiceOnboardingTest("ja") {}
};

TEST_F(VoiceOnboardingJapanese, Pictures) {
  openStep("/onboarding/voicemail", "onboarding.voicemail.recorder.record");
  pictures("voicemail-step-ja");
  openStep("/onboarding/voice-recognition", "onboarding.voice_recognition.recorder.record");
  pictures("voice-recognition-step-ja");
}

}  // namespace
}  // namespace velmora::testing
