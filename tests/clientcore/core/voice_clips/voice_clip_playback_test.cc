// The one playback of recorded sound on the platform's player (the fake here): a local file played, paused,
// resumed and played to its end (back to the start); a stored clip's address fetched once without the
// account's credentials, only when https or the local service itself, into a private folder that goes with
// the playback; and a caller's own source played, paused and resumed by togglePlay, fetched once.

#include "clientcore/core/voice_clips/voice_clip_playback.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/platform/audio_player.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/platform_fakes/fake_audio_player.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using engine::platform::AudioPlayerError;
using testing::FakeAudioPlayerFactory;
using testing::FakeReply;
using testing::FakeService;
using testing::RecordedRequest;
using testing::runUntilDone;

// Checks which addresses may be played, then drives a playback through play, pause, resume, end
// and stop on a fake player that the test moves by hand. The fake's source() tells which file the
// player was given, and the fake service answers with the path it was asked for, so a file's
// content shows which address it came from. Counting requests and fetches shows that a repeat
// plays the file already there. Playing and toggling are asynchronous, so their tasks are run to
// the end before the next check.
bool exists(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

// An unreadable file gives an empty string. GLib allocates the buffer, which therefore goes back
// through g_free; it is read as a C string, so a zero byte in the file would end the text.
std::string contentsOf(const std::string& path) {
  gchar* contents = nullptr;
  if (!g_file_get_contents(path.c_str(), &contents, nullptr, nullptr)) return {};
  std::string text = contents;
  g_free(contents);
  return text;
}

TEST(VoiceClipPlayback, FetchesOnlyHttpsOrTheLocalServiceItself) {
  struct Case {
    const char* url;
    const char* service;
    bool playable;
  };
  // In these rows plain http passes when the address shares host and port with the service: 4000
  // against 4000 is accepted, 4001 against 4000 is not, nor is a loopback address when the service
  // is elsewhere. A user name and password in the address rule it out even over https.
  const Case cases[] = {
      {"https://cdn.velmora.example/greeting.wav", "https://api.velmora.app/api/v1", true},
      {"http://cdn.velmora.example/greeting.wav", "https://api.velmora.app/api/v1", false},
      {"https://user:pw@cdn.velmora.example/g.wav", "https://api.velmora.app/api/v1", false},
      {"http://127.0.0.1:4000/media/g.wav", "http://127.0.0.1:4000/api/v1", true},
      {"http://127.0.0.1:4001/media/g.wav", "http://127.0.0.1:4000/api/v1", false},
      {"http://127.0.0.1:4000/media/g.wav", "https://api.velmora.app/api/v1", false},
      {"file:///etc/passwd", "http://127.0.0.1:4000/api/v1", false},
      {"not a url", "http://127.0.0.1:4000/api/v1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isPlayableClipAddress(c.url, c.service), c.playable) << c.url;
}

TEST(VoiceClipPlayback, PlaysAFilePausesResumesAndReturnsToTheStartWhenItEnds) {
  auto audio = std::make_shared<FakeAudioPlayerFactory>();
  VoiceClipPlayback playback(audio);
  int changes = 0;
  playback.changed = [&changes] { ++changes; };
  EXPECT_TRUE(playback.available());
  runUntilDone(playback.playFile("/clips/new.wav"));
  ASSERT_EQ(audio->players().size(), 1u);
  // Through this reference the test plays the platform's part: it sets the length, moves the
  // position and ends the clip.
  testing::FakeAudioPlayer& fake = *audio->players()[0];
  EXPECT_EQ(fake.source(), "/clips/new.wav");
  EXPECT_TRUE(playback.playing());
  fake.setLength(12s);
  fake.advanceTo(5s);
  EXPECT_EQ(playback.position(), 5s);
  EXPECT_EQ(playback.length(), 12s);
  EXPECT_TRUE(playback.loaded());
  playback.pause();
  EXPECT_FALSE(playback.playing());
  runUntilDone(playback.togglePlay());
  EXPECT_TRUE(playback.playing()) << "a paused clip resumes";
  fake.finish();
  EXPECT_FALSE(playback.playing());
  EXPECT_EQ(playback.position(), 0s) << "back to the start";
  EXPECT_GT(changes, 0);
  // The same path can be played again after its end. The stop() below must leave the position at
  // 0, as the end of the clip did.
  runUntilDone(playback.playFile("/clips/new.wav"));
  EXPECT_TRUE(playback.playing());
  playback.stop();
  EXPECT_FALSE(playback.playing());
  EXPECT_EQ(playback.position(), 0s);

  // Without a player factory playFile() reports an error, since a certain clip was asked for,
  // while togglePlay() returns quietly.
  VoiceClipPlayback none(nullptr);
  EXPECT_FALSE(none.available());
  EXPECT_FALSE(none.snapshot().ready);
  EXPECT_THROW(runUntilDone(none.playFile("/clips/new.wav")), AudioPlayerError);
  runUntilDone(none.togglePlay());  // nothing to play with: nothing happens
}

TEST(VoiceClipPlayback, AnAddressIsFetchedOnceWithoutCredentialsAndAnotherIsRefusedBeforeAnythingIsSent) {
  FakeService service;
  service.onGet("/media/:name", [](const RecordedRequest& request, FakeReply& reply) {
    reply.body("RIFF-" + request.path, "audio/wav");
  });
  auto audio = std::make_shared<FakeAudioPlayerFactory>();
  const std::string folder = testing::makeTempDir("clips");
  // Held by pointer so that the test can destroy the playback midway and then look for its file.
  auto playback = std::make_unique<VoiceClipPlayback>(audio, service.baseUrl() + "/api/v1", folder);
  runUntilDone(playback->playAddress(service.baseUrl() + "/media/greeting.wav"));
  ASSERT_EQ(service.requests().size(), 1u);
  EXPECT_FALSE(service.requests().back().headers.get("Authorization")) << "no credentials go with it";
  testing::FakeAudioPlayer& fake = *audio->players()[0];
  EXPECT_EQ(contentsOf(fake.source()), "RIFF-/media/greeting.wav");
  // With start position 0, rfind can match at the very beginning alone, so a result of 0 means
  // that the path starts with the folder.
  EXPECT_EQ(fake.source().rfind(folder + "/", 0), 0u) << "in a private folder under the one given";
  EXPECT_TRUE(playback->playing());

  runUntilDone(playback->playAddress(service.baseUrl() + "/media/greeting.wav"));
  EXPECT_EQ(service.requests().size(), 1u) << "the same address plays from the fetched file";
  // Another address costs a second request, and its file goes to the same player, so `fake` shows
  // the new source.
  runUntilDone(playback->playAddress(service.baseUrl() + "/media/sample.wav"));
  EXPECT_EQ(service.requests().size(), 2u);
  EXPECT_EQ(contentsOf(fake.source()), "RIFF-/media/sample.wav");

  for (const std::string& refused :
       {std::string("http://example.com/media/g.wav"), std::string("file:///etc/passwd")})
    EXPECT_THROW(runUntilDone(playback->playAddress(refused)), AudioPlayerError) << refused;
  // Still two: the refused addresses caused no request.
  EXPECT_EQ(service.requests().size(), 2u);

  // Copied first, because the path is still needed after the playback has gone.
  const std::string file = fake.source();
  playback.reset();
  EXPECT_FALSE(exists(file)) << "the fetched clip goes with the playback";
}

TEST(VoiceClipPlayback, TogglePlayFetchesTheSourceOnceThenPausesAndResumes) {
  auto audio = std::make_shared<FakeAudioPlayerFactory>();
  VoiceClipPlayback playback(audio, std::string(), testing::makeTempDir("clips"));
  int fetches = 0;
  std::vector<bool> loading;
  // loading() is already false again when togglePlay() has finished, so it is sampled at every
  // change notice to catch the time of the fetch.
  playback.changed = [&] { loading.push_back(playback.loading()); };
  // The callback has to write the clip to the path it is given. `target` is taken by value, so the
  // string lives in the coroutine and not with the caller.
  playback.setSource("rec-1", [&fetches](std::string target) -> engine::Task<void> {
    ++fetches;
    g_file_set_contents(target.c_str(), "RIFF", -1, nullptr);
    co_return;
  });
  runUntilDone(playback.togglePlay());
  EXPECT_EQ(fetches, 1);
  EXPECT_TRUE(playback.playing());
  EXPECT_NE(std::find(loading.begin(), loading.end(), true), loading.end()) << "loading while fetched";
  EXPECT_FALSE(playback.loading());
  runUntilDone(playback.togglePlay());
  EXPECT_FALSE(playback.playing()) << "paused";
  runUntilDone(playback.playFrom(3s));
  EXPECT_TRUE(playback.playing()) << "resumed from there";
  audio->players()[0]->finish();
  // After the clip's end the toggle starts it over from the fetched file; `fetches` has stayed at
  // 1 through the pause, the jump to 3 s and the end.
  runUntilDone(playback.togglePlay());
  EXPECT_TRUE(playback.playing()) << "played again from the start";
  EXPECT_EQ(fetches, 1) << "without a second fetch";

  // A failed fetch passes on and leaves nothing loading.
  playback.setSource("rec-2", [](std::string) -> engine::Task<void> {
    throw std::runtime_error("offline");
    // Not reached, yet needed: it makes the lambda a coroutine, so the exception travels through
    // the awaited task instead of leaving the call itself.
    co_return;
  });
  // The first clip was still playing, and a toggle on a playing clip pauses it. Stopping first
  // makes the toggle below go for the new source.
  playback.stop();
  EXPECT_THROW(runUntilDone(playback.togglePlay()), std::runtime_error);
  EXPECT_FALSE(playback.loading());
  EXPECT_FALSE(playback.playing());
}

}  // namespace
}  // namespace velmora
