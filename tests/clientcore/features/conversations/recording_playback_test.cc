// A conversation's recording: fetched only from the service's own https host, played by the one clip
// playback from the downloaded file with the platform's player (the fake here), paused, sought and played to
// its end; the turn being heard follows the position.

#include <glib.h>
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "clientcore/core/voice_clips/voice_clip_playback.h"
#include "clientcore/features/conversations/records/recording_address.h"
#include "clientcore/features/conversations/state/recording_fetch.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/platform_fakes/fake_audio_player.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using conversations::recordingPathFor;
using nlohmann::json;

// Checks the three parts that playing a recording needs: turning its address into a path under the
// service's base address, finding the turn heard at a position, and one playback that fetches,
// plays and removes its file. The fetch is handed the address as it stands, and a refused one
// fails when play is pressed, before a request is sent. The fixture serves a fixed body from the
// fake service, while the tests set the fake player's length, position and end themselves.
TEST(RecordingAddress, OnlyTheServicesOwnHostIsFetched) {
  const std::string base = "https://api.velmora.app/api/v1";
  // The path expected is what follows the base's own path, query included. The host is matched
  // without regard to case and port 443 equals no port; another scheme, host, port or directory, a
  // user part, a dot segment or an address without a host gives none.
  const struct {
    const char* url;
    std::optional<std::string> path;
  } cases[] = {
      {"https://api.velmora.app/api/v1/me/conversations/c1/recording", "/me/conversations/c1/recording"},
      {"https://API.velmora.app:443/api/v1/rec.mp3?sig=1", "/rec.mp3?sig=1"},
      {"http://api.velmora.app/api/v1/rec.mp3", std::nullopt},
      {"https://cdn.example.com/api/v1/rec.mp3", std::nullopt},
      {"https://api.velmora.app.evil.com/api/v1/rec.mp3", std::nullopt},
      {"https://api.velmora.app:8443/api/v1/rec.mp3", std::nullopt},
      {"https://user@api.velmora.app/api/v1/rec.mp3", std::nullopt},
      {"https://api.velmora.app/other/rec.mp3", std::nullopt},
      {"https://api.velmora.app/api/v1/../admin", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"/api/v1/rec.mp3", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(recordingPathFor(c.url, base), c.path) << c.url;
  EXPECT_EQ(recordingPathFor("http://127.0.0.1:4010/api/v1/rec.wav", "http://127.0.0.1:4010/api/v1"),
            "/rec.wav")
      << "a service on loopback keeps its own scheme";
  EXPECT_EQ(recordingPathFor("http:/api/v1/rec.wav", "http:/api/v1"), std::nullopt)
      << "addresses without a host name no server, even when they agree";
}

TEST(RecordingTurns, TheTurnHeardIsTheLastOneStarted) {
  const json record = {{"Transcript",
                        {{{"Offset", "0:05"}},
                         {{"Text", "no offset"}},
                         {{"Offset", "0:12"}},
                         {{"Offset", "0:30"}},
                         {{"Offset", "1:02:03"}}}}};
  // At 15 s the last offset passed is 0:12, at index 2: the turn without an offset is skipped but
  // still takes up index 1. At 2 s no turn has started, and at 45 s 0:30 still holds, since the
  // next offset is past one hour.
  EXPECT_EQ(conversations::currentTurnFor(record, 15s), 2u);
  EXPECT_EQ(conversations::currentTurnFor(record, 2s), std::nullopt);
  EXPECT_EQ(conversations::currentTurnFor(record, 45s), 3u);
  EXPECT_EQ(conversations::currentTurnFor(json::object(), 45s), std::nullopt);
}

class RecordingPlaybackTest : public ::testing::Test {
 protected:
  RecordingPlaybackTest()
      : wired(service, {engine::overrideWithValue(apiClientSettingsProvider,
                                                  std::make_shared<const ApiClientSettings>(
                                                      ApiClientSettings{service.baseUrl() + "/api/v1"}))}) {
    runUntilDone(wired.keyring->write(std::string(AuthTokens::kAccessTokenKey), "access-1"));
    service.onGet("/api/v1/me/conversations/:id/recording", [](const RecordedRequest&, FakeReply& reply) {
      reply.body("RIFF-demo-recording", "audio/wav");
    });
  }
  // Nothing is fetched yet: setSource only hands over the fetch, and the download waits for the
  // first togglePlay. A refused address therefore throws there and not here.
  std::unique_ptr<VoiceClipPlayback> playback(const std::string& url) {
    auto made = std::make_unique<VoiceClipPlayback>(audio, std::string(), folder);
    made->setSource(url, conversations::recordingFetch(wired.container.read(apiClientProvider), url));
    return made;
  }

  FakeService service;
  AuthTestContainer wired;
  std::shared_ptr<FakeAudioPlayerFactory> audio = std::make_shared<FakeAudioPlayerFactory>();
  std::string folder = makeTempDir("recordings");
};

TEST_F(RecordingPlaybackTest, AServedRecordingPlaysPausesSeeksAndEnds) {
  auto player = playback(service.baseUrl() + "/api/v1/me/conversations/c1/recording");
  runUntilDone(player->togglePlay());
  ASSERT_EQ(audio->players().size(), 1u);
  FakeAudioPlayer& fake = *audio->players()[0];
  gchar* contents = nullptr;
  ASSERT_TRUE(g_file_get_contents(fake.source().c_str(), &contents, nullptr, nullptr))
      << "played from the file";
  EXPECT_STREQ(contents, "RIFF-demo-recording");
  g_free(contents);
  const RecordedRequest& fetched = service.requests().back();
  // The token is the one the fixture stored in the keyring, so the download went through the
  // signed-in client.
  EXPECT_EQ(fetched.headers.get("Authorization").value_or(""), "Bearer access-1");
  EXPECT_TRUE(player->snapshot().playing);

  // From here the test plays the platform's part, reporting length, position and end.
  fake.setLength(20s);
  fake.advanceTo(4s);
  EXPECT_EQ(player->snapshot().position, 4s);
  EXPECT_EQ(player->snapshot().length, 20s);
  runUntilDone(player->togglePlay());
  EXPECT_FALSE(player->snapshot().playing) << "paused";
  player->seek(15s);
  // The seek happens while paused and leaves it so: the next toggle starts playing.
  EXPECT_EQ(player->snapshot().position, 15s);
  runUntilDone(player->togglePlay());
  EXPECT_TRUE(player->snapshot().playing) << "resumed where it was";
  fake.finish();
  EXPECT_FALSE(player->snapshot().playing);
  EXPECT_EQ(player->snapshot().position, 0s) << "the card returns to its start";

  // A new press plays from the start again, without a second download.
  const std::size_t requests = service.requests().size();
  runUntilDone(player->togglePlay());
  EXPECT_TRUE(player->snapshot().playing);
  EXPECT_EQ(service.requests().size(), requests);
  // rfind from position 0 tests for a prefix: the file's path must begin with the folder.
  EXPECT_EQ(fake.source().rfind(folder + "/", 0), 0u) << "fetched into the recordings' folder";

  // The fetched recording goes with its playback.
  const std::string file = fake.source();
  // The path is copied out above, because it is needed after the playback, and the file with it,
  // has gone.
  player.reset();
  EXPECT_FALSE(g_file_test(file.c_str(), G_FILE_TEST_EXISTS));
}

TEST_F(RecordingPlaybackTest, AnotherHostOrPlainHttpIsRefusedBeforeAnythingIsSent) {
  // Both addresses carry the path of a served recording, so a matching path alone is not enough.
  for (const std::string url : {"https://cdn.example.com/api/v1/me/conversations/c1/recording",
                                "http://example.com/api/v1/me/conversations/c1/recording"}) {
    auto player = playback(url);
    EXPECT_THROW(runUntilDone(player->togglePlay()), conversations::RecordingRefused) << url;
    EXPECT_FALSE(player->snapshot().playing);
  }
  EXPECT_TRUE(service.requests().empty());
}

}  // namespace
}  // namespace velmora::testing
