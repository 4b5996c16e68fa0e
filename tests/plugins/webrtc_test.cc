// The GStreamer WebRTC stack between two of its own peer connections on loopback: offer and answer, ICE
// candidates trickled both ways, audio that really flows in both directions (packets and levels), muting,
// a second session after the first, a close while statistics are gathered, what it refuses, the ICE server
// URLs it hands to webrtcbin, and the outputs of a private sound server coming and going under a call.

#include <glib/gstdio.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/async/spawn.h"
#include "engine/async/subscription.h"
#include "plugins/webrtc/gst_webrtc_stack.h"
#include "tests/support/private_sound_server.h"
#include "tests/support/run_until_done.h"

namespace velmora::plugins {
namespace {

using namespace engine::platform;
using testing::runMainLoopUntil;
using testing::runUntilDone;

constexpr const char* kTone = "audiotestsrc is-live=true wave=sine freq=440 volume=0.4";

GstWebRTCStack::Options testMedia(std::optional<std::string> sink = std::string("fakesink sync=true")) {
  GstWebRTCStack::Options options;
  options.source = kTone;
  options.sink = std::move(sink);
  options.watchDevices = !options.sink;
  return options;
}

// One side of a call: its connection, its microphone, and what it has heard.
struct Side {
  std::shared_ptr<PeerConnection> connection;
  std::shared_ptr<LocalAudioStream> microphone;
  std::vector<PeerConnectionState> states;
  std::vector<std::string> remoteTracks;
  std::vector<engine::Subscription> subscriptions;

  Side(WebRTCStack& stack, PeerConnectionConfig config = {}) {
    connection = stack.createPeerConnection(config);
    microphone = runUntilDone(stack.getUserMedia({{"sampleRate", {{"ideal", 48000}}}}));
    connection->addStream(microphone);
    subscriptions.push_back(
        connection->connectionStates().listen([this](const PeerConnectionState& s) { states.push_back(s); }));
    subscriptions.push_back(
        connection->remoteTracks().listen([this](const std::string& kind) { remoteTracks.push_back(kind); }));
  }

  std::optional<StatsReport> report(const std::string& type) {
    for (auto& entry : runUntilDone(connection->stats()))
      if (entry.type == type && entry.kind == "audio") return entry;
    return std::nullopt;
  }
  long long packetsReceived() {
    const auto inbound = report("inbound-rtp");
    return inbound && inbound->packets ? *inbound->packets : 0;
  }
  double heard() {
    const auto inbound = report("inbound-rtp");
    return inbound ? inbound->audioLevel.value_or(0) : 0;
  }
};

// Trickles each side's candidates to the other, then runs offer and answer.
void connect(Side& caller, Side& callee) {
  caller.subscriptions.push_back(caller.connection->localCandidates().listen(
      [&callee](const IceCandidate& c) { callee.connection->addIceCandidate(c); }));
  callee.subscriptions.push_back(callee.connection->localCandidates().listen(
      [&caller](const IceCandidate& c) { caller.connection->addIceCandidate(c); }));
  const SessionDescription offer = runUntilDone(caller.connection->createOffer());
  ASSERT_EQ(offer.type, "offer");
  ASSERT_NE(offer.sdp.find("m=audio"), std::string::npos);
  ASSERT_NE(offer.sdp.find("OPUS/48000"), std::string::npos);
  runUntilDone(caller.connection->setLocalDescription(offer));
  runUntilDone(callee.connection->setRemoteDescription(offer));
  const SessionDescription answer = runUntilDone(callee.connection->createAnswer());
  ASSERT_EQ(answer.type, "answer");
  runUntilDone(callee.connection->setLocalDescription(answer));
  runUntilDone(caller.connection->setRemoteDescription(answer));
  ASSERT_TRUE(runMainLoopUntil([&] {
    return caller.connection->connectionState() == PeerConnectionState::connected &&
           callee.connection->connectionState() == PeerConnectionState::connected;
  })) << "the two peers never connected on loopback";
}

TEST(WebRTCStack, TwoSessionsInARowConnectAndCarryAudioBothWays) {
  GstWebRTCStack stack(testMedia());
  stack.initialize(AudioProcessingDefaults{"software", "software", "software"});
  for (int session = 1; session <= 2; ++session) {
    SCOPED_TRACE("session " + std::to_string(session));
    Side caller(stack);
    Side callee(stack);
    connect(caller, callee);
    ASSERT_TRUE(runMainLoopUntil([&] {
      return caller.packetsReceived() > 20 && callee.packetsReceived() > 20 && caller.heard() > 0.05 &&
             callee.heard() > 0.05;
    })) << "audio did not flow both ways: caller heard "
        << caller.heard() << ", callee heard " << callee.heard();
    const auto source = caller.report("media-source");
    ASSERT_TRUE(source);
    EXPECT_GT(source->audioLevel.value_or(0), 0.05) << "the microphone's level is not reported";
    EXPECT_EQ(caller.remoteTracks, std::vector<std::string>{"audio"});
    EXPECT_EQ(callee.remoteTracks, std::vector<std::string>{"audio"});
    EXPECT_EQ(caller.states.back(), PeerConnectionState::connected);
    const auto lines = caller.connection->transceivers();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("sendrecv"), std::string::npos) << lines[0];

    runUntilDone(caller.connection->close());
    runUntilDone(callee.connection->close());
    EXPECT_EQ(caller.states.back(), PeerConnectionState::closed);
    EXPECT_EQ(caller.connection->connectionState(), PeerConnectionState::closed);
  }
}

// webrtcbin gathers statistics on a thread of its own, walking the sources of every RTP session; a pipeline
// stopped meanwhile clears those sessions under it, and requests still queued on that thread are never
// answered. A connection closed with statistics being gathered, as a hang-up during the call's level polling
// does, waits for them first: every request is answered and the library's thread raises no GLib critical
// (fatal in the tests). Many requests in flight make the window wide enough to hit on every run.
TEST(WebRTCStack, ACloseWhileStatisticsAreGatheredWaitsForThem) {
  GstWebRTCStack stack(testMedia());
  for (int session = 1; session <= 8; ++session) {
    SCOPED_TRACE("session " + std::to_string(session));
    Side caller(stack);
    Side callee(stack);
    connect(caller, callee);
    ASSERT_TRUE(
        runMainLoopUntil([&] { return caller.packetsReceived() > 5 && callee.packetsReceived() > 5; }));
    int gathered = 0;
    for (int i = 0; i < 64; ++i)
      engine::spawn(
          [](std::shared_ptr<PeerConnection> connection, int& done) -> engine::Task<void> {
            try {
              (void)co_await connection->stats();
            } catch (const WebRTCError&) {
              // Closed before its answer came back to the main loop: what a late poll gets.
            }
            ++done;
          }(caller.connection, gathered),
          "statistics");
    runUntilDone(caller.connection->close());
    runUntilDone(callee.connection->close());
    ASSERT_TRUE(runMainLoopUntil([&] { return gathered == 64; }))
        << "a statistics request was never answered";
  }
}

TEST(WebRTCStack, AMutedMicrophoneSendsSilence) {
  GstWebRTCStack stack(testMedia());
  Side caller(stack);
  Side callee(stack);
  connect(caller, callee);
  ASSERT_TRUE(runMainLoopUntil([&] { return callee.heard() > 0.05; }));
  const auto tracks = caller.microphone->tracks();
  ASSERT_EQ(tracks.size(), 1u);
  EXPECT_EQ(tracks[0].kind, "audio");
  caller.microphone->setEnabled(tracks[0].id, false);
  EXPECT_FALSE(caller.microphone->tracks()[0].enabled);
  EXPECT_TRUE(runMainLoopUntil([&] { return callee.heard() < 0.001; })) << "still heard " << callee.heard();
  EXPECT_GT(caller.heard(), 0.05) << "muting one side silenced the other";
  caller.microphone->setEnabled(tracks[0].id, true);
  EXPECT_TRUE(runMainLoopUntil([&] { return callee.heard() > 0.05; }));
  runUntilDone(caller.microphone->stopTrack(tracks[0].id));
  EXPECT_TRUE(caller.microphone->tracks().empty());
  EXPECT_EQ(caller.connection->connectionState(), PeerConnectionState::connected)
      << "stopping the microphone ended the connection";
}

TEST(WebRTCStack, RefusesWhatDoesNotFitWithoutEchoingIt) {
  GstWebRTCStack stack(testMedia());
  Side side(stack);
  const std::string secret = "a=ice-pwd:do-not-echo-this";
  struct Case {
    const char* name;
    SessionDescription description;
  };
  const Case descriptions[] = {
      {"no session description at all", {"offer", "not sdp " + secret}},
      {"a description without media",
       {"offer", "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\n" + secret}},
      {"an unknown type", {"rollback-ish", "v=0\r\n"}},
  };
  for (const auto& c : descriptions) {
    SCOPED_TRACE(c.name);
    try {
      runUntilDone(side.connection->setRemoteDescription(c.description));
      ADD_FAILURE() << "accepted";
    } catch (const WebRTCError& refused) {
      EXPECT_EQ(std::string(refused.what()).find("do-not-echo"), std::string::npos) << refused.what();
    }
  }
  const IceCandidate candidates[] = {
      {"host 1 udp 1 127.0.0.1 9 typ host", "0", 0},
      {"candidate:1 1 udp 1 127.0.0.1 9 typ host\r\na=ice-pwd:x", "0", 0},
  };
  for (const auto& candidate : candidates) {
    SCOPED_TRACE(candidate.candidate);
    EXPECT_THROW(side.connection->addIceCandidate(candidate), WebRTCError);
  }
  runUntilDone(side.connection->close());
  EXPECT_THROW(side.connection->addIceCandidate({"candidate:1 1 udp 1 127.0.0.1 9 typ host", "0", 0}),
               WebRTCError);
  EXPECT_THROW(runUntilDone(side.connection->createOffer()), WebRTCError);
  EXPECT_THROW(stack.createPeerConnection({})->addStream(side.microphone), WebRTCError)
      << "a microphone went into two connections";
}

// The program makes its stack at start: GStreamer and the device monitor wait for the first use, so that
// loading GStreamer's plugins and probing every audio device never delays the first screen.
TEST(WebRTCStack, StartsGStreamerOnlyWhenFirstUsed) {
  if (gst_is_initialized()) GTEST_SKIP() << "GStreamer was started by an earlier test in this process";
  testing::PrivateSoundServer server({"speakers"});
  if (server.available()) {
    ASSERT_TRUE(server.ready()) << server.reason();
  }
  GstWebRTCStack::Options options;
  options.watchDevices = true;
  GstWebRTCStack stack(options);
  EXPECT_FALSE(gst_is_initialized());
  EXPECT_FALSE(stack.initialized());
  (void)stack.enumerateDevices();
  EXPECT_TRUE(gst_is_initialized());
}

TEST(WebRTCStack, InitialisesOnceAndReportsTheRequestedProcessing) {
  GstWebRTCStack stack(testMedia());
  EXPECT_FALSE(stack.initialized());
  EXPECT_EQ(stack.audioProcessingState()["initialized"], false);
  stack.initialize(AudioProcessingDefaults{"software", "software", "software"});
  EXPECT_TRUE(stack.initialized());
  EXPECT_THROW(stack.initialize(std::nullopt), WebRTCError);
  const auto state = stack.audioProcessingState();
  EXPECT_EQ(state["initialized"], true);
  EXPECT_EQ(state["readbackSupported"], false);
  for (const char* component :
       {"echoCancellation", "noiseSuppression", "autoGainControl", "highPassFilter"}) {
    EXPECT_EQ(state[component]["requested"]["mode"], "software") << component;
    EXPECT_EQ(state[component]["requested"]["enabled"], true) << component;
  }
}

TEST(WebRTCStack, IceServerUrlsAsWebrtcbinTakesThem) {
  struct Case {
    std::string url, username, credential;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"stun:stun.example.net:3478", "", "", "stun://stun.example.net:3478"},
      {"stun://127.0.0.1:19302", "", "", "stun://127.0.0.1:19302"},
      {"turn:relay.example.net:3478?transport=udp", "user@x", "p:ss/word",
       "turn://user%40x:p%3Ass%2Fword@relay.example.net:3478?transport=udp"},
      {"turns:relay.example.net:5349", "u", "p", "turns://u:p@relay.example.net:5349"},
      {"turn:relay.example.net:3478", "", "", std::nullopt},  // a relay without credentials
      {"http://example.net", "", "", std::nullopt},
      {"stun:", "", "", std::nullopt},
      {"stun:host\r\n:1", "", "", std::nullopt},
      {"stun:evil@host:1", "", "", std::nullopt},
      {"no scheme", "", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(gstIceServerUri(c.url, c.username, c.credential), c.expected);
  }
}

// A sound server slow to start (on a machine busy with a parallel test run) is waited for, with its sinks,
// rather than handed to a test as a server without outputs.
TEST(PrivateSoundServer, AServerSlowToStartIsWaitedForAndGetsItsSinks) {
  g_autofree char* real = g_find_program_in_path("pulseaudio");
  if (!real) GTEST_SKIP() << "pulseaudio is not installed";
  g_autofree char* folder = g_dir_make_tmp("velmora-slow-sound-XXXXXX", nullptr);
  ASSERT_NE(folder, nullptr);
  const std::string wrapper = std::string(folder) + "/pulseaudio";
  const std::string script = std::string("#!/bin/sh\nsleep 6\nexec '") + real + "' \"$@\"\n";
  ASSERT_TRUE(g_file_set_contents(wrapper.c_str(), script.c_str(), -1, nullptr));
  ASSERT_EQ(g_chmod(wrapper.c_str(), 0755), 0);
  const std::string path = g_getenv("PATH") ? g_getenv("PATH") : "";
  g_setenv("PATH", (std::string(folder) + ":" + path).c_str(), TRUE);
  {
    testing::PrivateSoundServer sound({"speakers", "headset"});
    g_setenv("PATH", path.c_str(), TRUE);
    ASSERT_TRUE(sound.available()) << sound.reason();
    EXPECT_TRUE(sound.ready()) << sound.reason();
    EXPECT_TRUE(sound.unplug("headset"));
  }
  g_setenv("PATH", path.c_str(), TRUE);
  g_remove(wrapper.c_str());
  g_rmdir(folder);
}

// Two test processes of a parallel run each start a server in the same desktop session. A server that took
// the session bus's sound server name would make the other end at once; each server stays off the bus.
TEST(PrivateSoundServer, TwoServersAtOnceBothAnswer) {
  testing::PrivateSoundServer first({"speakers"});
  if (!first.available()) GTEST_SKIP() << "no private sound server: " << first.reason();
  EXPECT_TRUE(first.ready()) << first.reason();
  testing::PrivateSoundServer second({"headset"});
  EXPECT_TRUE(second.ready()) << second.reason();
}

TEST(WebRTCStack, TheChosenOutputPlaysTheCallAndAVanishedOneFallsBackWithoutDroppingIt) {
  testing::PrivateSoundServer sound({"speakers", "headset"});
  if (!sound.available()) GTEST_SKIP() << "no private sound server: " << sound.reason();
  ASSERT_TRUE(sound.ready()) << sound.reason();
  GstWebRTCStack stack(testMedia(std::nullopt));
  GstWebRTCStack peerStack(testMedia());
  int changes = 0;
  auto watch = stack.devicesChanged().listen([&] { ++changes; });
  const auto outputs = [&] {
    std::vector<std::string> ids;
    for (const auto& device : stack.enumerateDevices())
      if (device.kind == "audiooutput") ids.push_back(device.id);
    return ids;
  };
  ASSERT_TRUE(runMainLoopUntil([&] { return outputs().size() == 2; }));
  EXPECT_EQ(outputs(), (std::vector<std::string>{"headset", "speakers"}));

  stack.selectAudioOutput("headset");
  Side caller(stack);
  Side callee(peerStack);
  connect(caller, callee);
  ASSERT_TRUE(runMainLoopUntil([&] {
    return sound.sinksOfPlayingStreams() == std::vector<std::string>{"headset"};
  })) << "the call does not play to the chosen output";
  EXPECT_EQ(stack.activeAudioOutput(), "headset");

  stack.selectAudioOutput("speakers");
  EXPECT_TRUE(runMainLoopUntil([&] {
    return sound.sinksOfPlayingStreams() == std::vector<std::string>{"speakers"};
  })) << "choosing another output during the call did not move it";
  stack.selectAudioOutput("headset");
  ASSERT_TRUE(
      runMainLoopUntil([&] { return sound.sinksOfPlayingStreams() == std::vector<std::string>{"headset"}; }));

  // The headset is pulled out mid-call.
  const int before = changes;
  ASSERT_TRUE(sound.unplug("headset"));
  EXPECT_TRUE(runMainLoopUntil([&] { return changes > before && outputs().size() == 1; }));
  EXPECT_TRUE(runMainLoopUntil([&] {
    return sound.sinksOfPlayingStreams() == std::vector<std::string>{"speakers"};
  })) << "the call did not fall back to the default output";
  EXPECT_EQ(stack.activeAudioOutput(), std::nullopt);
  const long long heardSoFar = caller.packetsReceived();
  EXPECT_TRUE(runMainLoopUntil([&] { return caller.packetsReceived() > heardSoFar + 20; }))
      << "the call stopped when its output vanished";
  EXPECT_EQ(caller.connection->connectionState(), PeerConnectionState::connected);

  // Plugged in again, the chosen headset takes the call back.
  ASSERT_TRUE(sound.plug("headset"));
  EXPECT_TRUE(
      runMainLoopUntil([&] { return sound.sinksOfPlayingStreams() == std::vector<std::string>{"headset"}; }));
  EXPECT_EQ(stack.activeAudioOutput(), "headset");
  runUntilDone(caller.connection->close());
  runUntilDone(callee.connection->close());
  EXPECT_TRUE(runMainLoopUntil([&] { return sound.sinksOfPlayingStreams().empty(); }))
      << "the call's stream stayed on the sound server after it closed";
}

// The user switches outputs back and forth while the call's playback is being set up: a pulse sink told of
// another device while its stream is still being made would keep the sound library's lock, and the call would
// go silent and never close.
TEST(WebRTCStack, OutputsChosenWhileThePlaybackStartsLeaveItPlayingAndClosable) {
  testing::PrivateSoundServer sound({"speakers", "headset"});
  if (!sound.available()) GTEST_SKIP() << "no private sound server: " << sound.reason();
  ASSERT_TRUE(sound.ready()) << sound.reason();
  GstWebRTCStack stack(testMedia(std::nullopt));
  GstWebRTCStack peerStack(testMedia());
  ASSERT_TRUE(runMainLoopUntil([&] {
    int count = 0;
    for (const auto& device : stack.enumerateDevices()) count += device.kind == "audiooutput";
    return count == 2;
  }));
  Side caller(stack);
  Side callee(peerStack);
  struct Switching {
    GstWebRTCStack* stack;
    bool headset = false;
  } switching{&stack};
  const guint switcher = g_idle_add(
      [](gpointer data) -> gboolean {
        auto* at = static_cast<Switching*>(data);
        at->headset = !at->headset;
        at->stack->selectAudioOutput(at->headset ? "headset" : "speakers");
        return G_SOURCE_CONTINUE;
      },
      &switching);
  connect(caller, callee);
  EXPECT_TRUE(runMainLoopUntil([&] {
    return !sound.sinksOfPlayingStreams().empty() && caller.heard() > 0.05;
  })) << "the call's playback stopped while its output was chosen";
  g_source_remove(switcher);

  stack.selectAudioOutput("headset");
  EXPECT_TRUE(
      runMainLoopUntil([&] { return sound.sinksOfPlayingStreams() == std::vector<std::string>{"headset"}; }));
  runUntilDone(caller.connection->close());
  runUntilDone(callee.connection->close());
  EXPECT_TRUE(runMainLoopUntil([&] { return sound.sinksOfPlayingStreams().empty(); }));
}

}  // namespace
}  // namespace velmora::plugins
