// Offer to connected on loopback, two peers in one process sending test tones: on the plugin's stack (what
// every call stands on: its capture chain, its main-loop hand-over of the library's callbacks, its
// statistics), and on two bare webrtcbin pipelines wired by hand in the same run, the floor that webrtcbin
// and libnice set. The difference is what the stack costs a call's set-up. BM_StackSessions runs 50
// sessions in a row and reports how much resident memory they leave behind.
#define GST_USE_UNSTABLE_API
#include <benchmark/benchmark.h>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/support/process_memory.h"
#include "engine/async/spawn.h"
#include "plugins/webrtc/gst_webrtc_stack.h"

namespace {

using namespace velmora;
using engine::platform::IceCandidate;
using engine::platform::PeerConnectionState;

// Runs the default main context until `done`; false after 20 s.
bool runUntil(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    g_main_context_iteration(nullptr, TRUE);
  }
  return true;
}

template <typename T>
T await(engine::Task<T> task) {
  std::optional<T> out;
  engine::spawn([](engine::Task<T> t, std::optional<T>& o) -> engine::Task<void> {
    o.emplace(co_await std::move(t));
  }(std::move(task), out));
  if (!runUntil([&] { return out.has_value(); })) throw std::runtime_error("the step never finished");
  return std::move(*out);
}
void await(engine::Task<void> task) {
  bool done = false;
  engine::spawn([](engine::Task<void> t, bool& d) -> engine::Task<void> {
    co_await std::move(t);
    d = true;
  }(std::move(task), done));
  if (!runUntil([&] { return done; })) throw std::runtime_error("the step never finished");
}

plugins::GstWebRTCStack::Options tone() {
  plugins::GstWebRTCStack::Options options;
  options.source = "audiotestsrc is-live=true wave=sine freq=440";
  options.sink = "fakesink sync=true";
  options.watchDevices = false;
  return options;
}

// One session on the stack: both peers, offer, answer, trickled candidates, until both are connected.
bool stackSession(plugins::GstWebRTCStack& stack) {
  auto a = stack.createPeerConnection({});
  auto b = stack.createPeerConnection({});
  a->addStream(await(stack.getUserMedia(nlohmann::json::object())));
  b->addStream(await(stack.getUserMedia(nlohmann::json::object())));
  auto toB = a->localCandidates().listen([&](const IceCandidate& c) { b->addIceCandidate(c); });
  auto toA = b->localCandidates().listen([&](const IceCandidate& c) { a->addIceCandidate(c); });
  const auto offer = await(a->createOffer());
  await(a->setLocalDescription(offer));
  await(b->setRemoteDescription(offer));
  const auto answer = await(b->createAnswer());
  await(b->setLocalDescription(answer));
  await(a->setRemoteDescription(answer));
  const bool connected = runUntil([&] {
    return a->connectionState() == PeerConnectionState::connected &&
           b->connectionState() == PeerConnectionState::connected;
  });
  await(a->close());
  await(b->close());
  return connected;
}

void BM_StackConnect(benchmark::State& state) {
  plugins::GstWebRTCStack stack(tone());
  for (auto _ : state) {
    if (!stackSession(stack)) state.SkipWithError("the peers never connected");
  }
}
BENCHMARK(BM_StackConnect)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// Bare webrtcbin: what the stack does, written out by hand with nothing of the app around it.
struct BarePeer {
  GstElement* pipeline = nullptr;
  GstElement* webrtc = nullptr;
  BarePeer* other = nullptr;
  // Set from webrtcbin's signalling thread and read on the main loop, so a whole gint for g_atomic_int_*: the
  // atomics write and read four bytes, which a bool does not have.
  gint connected = 0;
};

void onCandidate(GstElement*, guint mline, gchar* candidate, gpointer data) {
  auto* self = static_cast<BarePeer*>(data);
  g_signal_emit_by_name(self->other->webrtc, "add-ice-candidate", mline, candidate);
}

void onState(GstElement* webrtc, GParamSpec*, gpointer data) {
  GstWebRTCPeerConnectionState value;
  g_object_get(webrtc, "connection-state", &value, nullptr);
  if (value == GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED) {
    g_atomic_int_set(&static_cast<BarePeer*>(data)->connected, 1);
    // The main loop may be asleep with nothing else to wake it; it checks the flag when it wakes.
    g_main_context_wakeup(nullptr);
  }
}

void onPad(GstElement* webrtc, GstPad* pad, gpointer) {
  if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
  GstElement* sink = gst_element_factory_make("fakesink", nullptr);
  gst_bin_add(GST_BIN(GST_ELEMENT_PARENT(webrtc)), sink);
  gst_element_sync_state_with_parent(sink);
  GstPad* sinkPad = gst_element_get_static_pad(sink, "sink");
  gst_pad_link(pad, sinkPad);
  gst_object_unref(sinkPad);
}

void makeBare(BarePeer& peer) {
  peer.pipeline = gst_parse_launch(
      "webrtcbin name=w bundle-policy=max-bundle audiotestsrc is-live=true wave=sine ! audioconvert ! "
      "audioresample ! opusenc ! rtpopuspay pt=111 ! "
      "application/x-rtp,media=audio,encoding-name=OPUS,payload=111 ! w.",
      nullptr);
  peer.webrtc = gst_bin_get_by_name(GST_BIN(peer.pipeline), "w");
  g_signal_connect(peer.webrtc, "on-ice-candidate", G_CALLBACK(onCandidate), &peer);
  g_signal_connect(peer.webrtc, "notify::connection-state", G_CALLBACK(onState), &peer);
  g_signal_connect(peer.webrtc, "pad-added", G_CALLBACK(onPad), &peer);
  gst_element_set_state(peer.pipeline, GST_STATE_PLAYING);
}

GstWebRTCSessionDescription* describe(GstElement* webrtc, const char* what) {
  GstPromise* promise = gst_promise_new();
  g_signal_emit_by_name(webrtc, what, nullptr, promise);
  gst_promise_wait(promise);
  GstWebRTCSessionDescription* description = nullptr;
  gst_structure_get(gst_promise_get_reply(promise), std::string(what).substr(7).c_str(),
                    GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr);
  gst_promise_unref(promise);
  return description;
}

void setDescription(GstElement* webrtc, const char* signal, GstWebRTCSessionDescription* description) {
  GstPromise* promise = gst_promise_new();
  g_signal_emit_by_name(webrtc, signal, description, promise);
  gst_promise_wait(promise);
  gst_promise_unref(promise);
}

void BM_BareWebrtcbinConnect(benchmark::State& state) {
  // The stack initialises GStreamer itself; the bare peers may run first (random interleaving) and do it
  // here.
  gst_init(nullptr, nullptr);
  for (auto _ : state) {
    BarePeer a, b;
    a.other = &b;
    b.other = &a;
    makeBare(a);
    makeBare(b);
    GstWebRTCSessionDescription* offer = describe(a.webrtc, "create-offer");
    setDescription(a.webrtc, "set-local-description", offer);
    setDescription(b.webrtc, "set-remote-description", offer);
    GstWebRTCSessionDescription* answer = describe(b.webrtc, "create-answer");
    setDescription(b.webrtc, "set-local-description", answer);
    setDescription(a.webrtc, "set-remote-description", answer);
    if (!runUntil([&] { return g_atomic_int_get(&a.connected) && g_atomic_int_get(&b.connected); }))
      state.SkipWithError("the bare peers never connected");
    gst_webrtc_session_description_free(offer);
    gst_webrtc_session_description_free(answer);
    for (BarePeer* peer : {&a, &b}) {
      gst_element_set_state(peer->pipeline, GST_STATE_NULL);
      gst_object_unref(peer->webrtc);
      gst_object_unref(peer->pipeline);
    }
  }
}
BENCHMARK(BM_BareWebrtcbinConnect)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_StackSessions(benchmark::State& state) {
  plugins::GstWebRTCStack stack(tone());
  stackSession(stack);  // the first session loads the plugins and libraries for good
  for (auto _ : state) {
    const long before = bench::residentKiB();
    for (int i = 0; i < 50; ++i) {
      if (!stackSession(stack)) state.SkipWithError("a session never connected");
    }
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    state.counters["rss_growth_kB"] = static_cast<double>(bench::residentKiB() - before);
    state.counters["rss_kB"] = static_cast<double>(bench::residentKiB());
  }
}
BENCHMARK(BM_StackSessions)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
