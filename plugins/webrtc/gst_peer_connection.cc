/*
 * Runs one audio call on a GStreamer pipeline built around webrtcbin, behind the PeerConnection
 * interface. Descriptions and statistics are asked for with promises: webrtcbin answers on its own
 * thread, and the answer wakes the waiting coroutine on the main loop. Candidates and state
 * changes take the same road to the broadcasts, while incoming audio is linked directly on the
 * streaming thread. What callbacks need sits in a shared State that holds itself until shutDown()
 * has stopped the pipeline. Shutting down has a fixed order: disconnect the handlers, wait for
 * open operations, stop, release.
 */
#include "plugins/webrtc/gst_peer_connection.h"

#define GST_USE_UNSTABLE_API
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "engine/async/idle.h"
#include "engine/async/wakeup.h"
#include "plugins/webrtc/gst_local_audio_stream.h"

namespace velmora::plugins {

using namespace engine::platform;

namespace {

// The linear level of a level message's loudest channel ("peak" in dB).
std::optional<double> linearPeak(const GstStructure* structure) {
  // With the field missing or of another type there is no reading, and onBusMessage() keeps the
  // previous level.
  const GValue* peaks = gst_structure_get_value(structure, "peak");
  // The level element posts its channels as a GValueArray, which GLib has deprecated; the warnings
  // are silenced for this block only.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  if (!peaks || !G_VALUE_HOLDS(peaks, g_value_array_get_type())) return std::nullopt;
  auto* array = static_cast<GValueArray*>(g_value_get_boxed(peaks));
  double loudest = 0;
  for (guint i = 0; array && i < array->n_values; ++i) {
    const double db = g_value_get_double(g_value_array_get_nth(array, i));
    // Decibels become a linear factor, 10^(db/20): -20 dB gives 0.1 and -6 dB about 0.5. Silence
    // arrives as minus infinity, which is not finite and counts as 0. A peak above 0 dB exceeds 1
    // and is clamped on return.
    loudest = std::max(loudest, std::isfinite(db) ? std::pow(10.0, db / 20.0) : 0.0);
  }
  G_GNUC_END_IGNORE_DEPRECATIONS
  return std::clamp(loudest, 0.0, 1.0);
}

// The switch has no default, so a compiler can warn when the enumeration gains a value; at run
// time a value outside the cases becomes "unknown".
const char* statsTypeName(GstWebRTCStatsType type) {
  switch (type) {
    case GST_WEBRTC_STATS_CODEC:
      return "codec";
    case GST_WEBRTC_STATS_INBOUND_RTP:
      return "inbound-rtp";
    case GST_WEBRTC_STATS_OUTBOUND_RTP:
      return "outbound-rtp";
    case GST_WEBRTC_STATS_REMOTE_INBOUND_RTP:
      return "remote-inbound-rtp";
    case GST_WEBRTC_STATS_REMOTE_OUTBOUND_RTP:
      return "remote-outbound-rtp";
    case GST_WEBRTC_STATS_CSRC:
      return "csrc";
    case GST_WEBRTC_STATS_PEER_CONNECTION:
      return "peer-connection";
    case GST_WEBRTC_STATS_DATA_CHANNEL:
      return "data-channel";
    case GST_WEBRTC_STATS_STREAM:
      return "stream";
    case GST_WEBRTC_STATS_TRANSPORT:
      return "transport";
    case GST_WEBRTC_STATS_CANDIDATE_PAIR:
      return "candidate-pair";
    case GST_WEBRTC_STATS_LOCAL_CANDIDATE:
      return "local-candidate";
    case GST_WEBRTC_STATS_REMOTE_CANDIDATE:
      return "remote-candidate";
    case GST_WEBRTC_STATS_CERTIFICATE:
      return "certificate";
  }
  return "unknown";
}

// A value outside the enumeration counts as fresh, the state a connection starts in.
PeerConnectionState connectionStateOf(GstWebRTCPeerConnectionState state) {
  switch (state) {
    case GST_WEBRTC_PEER_CONNECTION_STATE_NEW:
      return PeerConnectionState::fresh;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTING:
      return PeerConnectionState::connecting;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED:
      return PeerConnectionState::connected;
    case GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED:
      return PeerConnectionState::disconnected;
    case GST_WEBRTC_PEER_CONNECTION_STATE_FAILED:
      return PeerConnectionState::failed;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED:
      return PeerConnectionState::closed;
  }
  return PeerConnectionState::fresh;
}

// Kept apart from connectionStateOf() because ICE has two states of its own, checking and
// completed.
IceConnectionState iceStateOf(GstWebRTCICEConnectionState state) {
  switch (state) {
    case GST_WEBRTC_ICE_CONNECTION_STATE_NEW:
      return IceConnectionState::fresh;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CHECKING:
      return IceConnectionState::checking;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED:
      return IceConnectionState::connected;
    case GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED:
      return IceConnectionState::completed;
    case GST_WEBRTC_ICE_CONNECTION_STATE_FAILED:
      return IceConnectionState::failed;
    case GST_WEBRTC_ICE_CONNECTION_STATE_DISCONNECTED:
      return IceConnectionState::disconnected;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CLOSED:
      return IceConnectionState::closed;
  }
  return IceConnectionState::fresh;
}

// The operations a connection has handed to webrtcbin's own thread that it has not answered yet. The
// library's thread goes on working with the pipeline's elements while a state change to NULL clears them
// (get-stats walks the sources of every RTP session as the sessions drop them), and what is still queued when
// the thread stops is never answered. So a connection waits for its operations before it stops its pipeline.
// They are answered within milliseconds; the wait is bounded all the same, by a bound that a starved library
// thread on a busy machine stays well within.
class OperationsInFlight {
 public:
  // Called before the promise exists, so an answer cannot be counted ahead of its start.
  void started() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++count_;
  }
  void answered() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The count does not go below zero, which would keep waitUntilNoneIsLeft() from ever seeing
      // 0 again.
      if (count_ > 0) --count_;
    }
    idle_.notify_all();
  }
  // True when none is left; false when `limit` went by first.
  bool waitUntilNoneIsLeft(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is checked before waiting and after every wake-up, so an idle connection
    // returns at once and a spurious wake-up does not end the wait.
    return idle_.wait_for(lock, limit, [this] { return count_ == 0; });
  }

 private:
  // Guards count_, which the starting thread raises and the library's thread lowers.
  std::mutex mutex_;
  std::condition_variable idle_;
  int count_ = 0;
};

// The longest that shutDown() blocks its caller; after that it logs a warning and stops the
// pipeline anyway.
constexpr std::chrono::milliseconds kOperationsSettle{10000};

// A GstPromise that wakes a coroutine on the main loop when the library answers it, and counts among the
// connection's operations in flight until then.
struct PendingPromise {
  engine::Wakeup answered;
  // The reply belongs to the promise, so this reference keeps it readable until the coroutine has
  // finished with it.
  GstPromise* promise = nullptr;
  ~PendingPromise() {
    if (promise) gst_promise_unref(promise);
  }
};

// Counts the operation as started and returns the object to wait on. The promise's callback data
// holds that object only weakly: a strong pointer would close a circle, since the object owns the
// promise and the promise owns the data, and neither would be freed.
std::shared_ptr<PendingPromise> newPromise(std::shared_ptr<OperationsInFlight> inFlight) {
  struct Watch {
    std::weak_ptr<PendingPromise> target;
    std::shared_ptr<OperationsInFlight> inFlight;
    std::once_flag answered;
  };
  auto pending = std::make_shared<PendingPromise>();
  inFlight->started();
  pending->promise = gst_promise_new_with_change_func(
      [](GstPromise*, gpointer data) {
        // On the library's thread: its work for this operation is done.
        auto* watch = static_cast<Watch*>(data);
        // Both the answer and the promise's release come through here or the callback below; the
        // flag lets just one of them lower the count. This happens on the library's thread rather
        // than the main loop, because shutDown() may be blocking the main loop while it waits for
        // it.
        std::call_once(watch->answered, [watch] { watch->inFlight->answered(); });
        // A coroutine may only resume on the main loop. If the waiter is gone by then, the weak
        // pointer yields nothing and the answer is dropped.
        onMainLoop([target = watch->target] {
          if (auto alive = target.lock()) alive->answered.fire();
        });
      },
      new Watch{pending, std::move(inFlight), {}},
      [](gpointer data) {
        // A promise dropped unanswered no longer holds anything up.
        auto* watch = static_cast<Watch*>(data);
        std::call_once(watch->answered, [watch] { watch->inFlight->answered(); });
        delete watch;
      });
  return pending;
}

// The reply's error, when the library put one there: its message, never the description it refused.
void throwIfRefused(GstPromise* promise, const char* what) {
  // Callers have already awaited the answer, so this does not block; it tells a reply from a
  // promise that was interrupted or expired.
  if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED)
    throw WebRTCError(std::string(what) + " was interrupted");
  const GstStructure* reply = gst_promise_get_reply(promise);
  // A reply without content is a success, as for the set-description operations.
  if (!reply) return;
  GError* error = nullptr;
  if (gst_structure_has_field(reply, "error") &&
      gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr) && error) {
    std::string message =
        std::string(what) + " failed: " + (error->message ? error->message : "unknown error");
    g_error_free(error);
    throw WebRTCError(message);
  }
}

std::string sdpText(GstWebRTCSessionDescription* description) {
  // The text is a fresh allocation, freed on leaving; a null result becomes an empty string.
  g_autofree char* text = gst_sdp_message_as_text(description->sdp);
  return text ? text : "";
}

// Its methods are meant for the main loop. Callbacks on library threads get the State instead of
// this object, so the connection can go while their work is still queued.
class GstPeerConnection : public PeerConnection, public std::enable_shared_from_this<GstPeerConnection> {
 public:
  // Builds the pipeline but leaves it stopped; play() starts it with the first stream or
  // description.
  GstPeerConnection(std::shared_ptr<GstStackState> stack, const PeerConnectionConfig& config)
      : stack_(std::move(stack)), state_(std::make_shared<State>()) {
    state_->pipeline = gst_pipeline_new(nullptr);
    state_->webrtc = gst_element_factory_make("webrtcbin", nullptr);
    if (!state_->pipeline || !state_->webrtc) {
      // A throwing constructor gets no destructor call, so the pipeline has to be released here.
      if (state_->pipeline) gst_object_unref(state_->pipeline);
      state_->pipeline = nullptr;
      throw WebRTCError("The WebRTC element is not installed (gstreamer1.0-plugins-bad, gstreamer1.0-nice)");
    }
    // The bin takes ownership of webrtcbin; state_->webrtc is a plain pointer that is valid as
    // long as the pipeline.
    gst_bin_add(GST_BIN(state_->pipeline), state_->webrtc);
    g_object_set(state_->webrtc, "bundle-policy",
                 config.bundleMax ? GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE : GST_WEBRTC_BUNDLE_POLICY_BALANCED,
                 nullptr);
    bool haveStun = false;
    for (const IceServer& server : config.iceServers) {
      for (const std::string& url : server.urls) {
        const auto uri = gstIceServerUri(url, server.username, server.credential);
        // A URL that gstIceServerUri() gives no URI for is passed over, and the rest of the list
        // still counts.
        if (!uri) continue;
        if (uri->rfind("stun://", 0) == 0) {
          // The "stun-server" property holds a single address, so the first STUN server wins; TURN
          // servers are added one by one through the signal.
          if (!haveStun) g_object_set(state_->webrtc, "stun-server", uri->c_str(), nullptr);
          haveStun = true;
        } else {
          gboolean added = FALSE;
          g_signal_emit_by_name(state_->webrtc, "add-turn-server", uri->c_str(), &added);
        }
      }
    }
    GstWebRTCICE* agent = nullptr;
    g_object_get(state_->webrtc, "ice-agent", &agent, nullptr);
    if (agent) {
      // Looked up first because the property is not part of every ICE agent class, and setting an
      // unknown one makes GLib warn.
      if (g_object_class_find_property(G_OBJECT_GET_CLASS(agent), "ice-tcp"))
        g_object_set(agent, "ice-tcp", config.tcpCandidates ? TRUE : FALSE, nullptr);
      gst_object_unref(agent);
    }
    // The same pointer is the data of every handler below, which lets shutDown() disconnect them
    // all by it.
    State* raw = state_.get();
    g_signal_connect(state_->webrtc, "on-ice-candidate", G_CALLBACK(onIceCandidate), raw);
    g_signal_connect(state_->webrtc, "notify::connection-state", G_CALLBACK(onConnectionState), raw);
    g_signal_connect(state_->webrtc, "notify::ice-connection-state", G_CALLBACK(onIceState), raw);
    g_signal_connect(state_->webrtc, "pad-added", G_CALLBACK(onIncomingPad), raw);
    // A deliberate circle: the State keeps itself alive for the raw pointers above. Only
    // shutDown() breaks it, so the destructor has to call it.
    state_->self = state_;
    state_->stack = stack_;  // before any streaming thread reads it
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(state_->pipeline));
    // The watch calls onBusMessage() from the main loop, so the levels it stores are read by
    // stats() without a lock.
    state_->busWatch = gst_bus_add_watch(bus, onBusMessage, raw);
    gst_object_unref(bus);
  }

  ~GstPeerConnection() override { shutDown(); }

  // Moves the microphone into the pipeline, links it through an Opus send chain to webrtcbin and
  // starts the media. A stream can be added once, as takeSource() gives its element away a single
  // time.
  void addStream(std::shared_ptr<LocalAudioStream> stream) override {
    auto local = std::dynamic_pointer_cast<GstLocalAudioStream>(stream);
    // Only this implementation has a source element to hand over; a stream of another class is
    // refused.
    if (!local) throw WebRTCError("The stream was not captured by this stack");
    GstElement* source = local->takeSource();
    if (!source) throw WebRTCError("The stream's track has ended");
    GError* error = nullptr;
    // Turns the captured sound into 48 kHz mono Opus packets. The level element sits behind the
    // volume element, so a muted microphone is measured as silence. Payload type 111 is given to
    // both the payloader and the caps, which have to agree. TRUE gives the bin outer pads for its
    // unlinked ends, which the links below use.
    GstElement* chain = gst_parse_bin_from_description(
        "audioconvert ! audioresample ! audio/x-raw,rate=48000,channels=1 ! volume name=mute ! "
        "level name=level interval=50000000 post-messages=true ! opusenc ! rtpopuspay pt=111 ! "
        "application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000 ! queue",
        TRUE, &error);
    if (!chain) {
      const std::string message = error ? error->message : "unknown";
      g_clear_error(&error);
      // takeSource() passed ownership on, and no pipeline has taken the element yet.
      gst_object_unref(source);
      throw WebRTCError("The send chain cannot be built: " + message);
    }
    gst_element_set_name(chain, "send");
    gst_bin_add_many(GST_BIN(state_->pipeline), source, chain, nullptr);
    if (!gst_element_link(source, chain) || !gst_element_link(chain, state_->webrtc))
      throw WebRTCError("The microphone cannot be linked to the connection");
    GstElement* mute = gst_bin_get_by_name(GST_BIN(chain), "mute");
    GstElement* level = gst_bin_get_by_name(GST_BIN(chain), "level");
    // Kept to tell microphone levels from playback levels in onBusMessage(). The reference is
    // dropped below, as the pipeline keeps the element alive; shutDown() clears the pointer.
    state_->micLevelElement = level;
    // Also applies the current enabled flag, so a track disabled beforehand starts muted.
    local->attach(source, mute);
    if (mute) gst_object_unref(mute);
    if (level) gst_object_unref(level);
    // The transceiver sends and receives; set before any description is made.
    GArray* transceivers = nullptr;
    // Linking to webrtcbin requested a pad, and that created the transceiver, so this loop has to
    // come after the links.
    g_signal_emit_by_name(state_->webrtc, "get-transceivers", &transceivers);
    for (guint i = 0; transceivers && i < transceivers->len; ++i) {
      GstWebRTCRTPTransceiver* transceiver = g_array_index(transceivers, GstWebRTCRTPTransceiver*, i);
      g_object_set(transceiver, "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV, nullptr);
    }
    if (transceivers) g_array_unref(transceivers);
    state_->stream = local;
    // Last, so that the media starts with the chain linked and the direction set.
    play();
  }

  engine::Task<SessionDescription> createOffer() override { return describe(true); }
  engine::Task<SessionDescription> createAnswer() override { return describe(false); }

  engine::Task<void> setLocalDescription(SessionDescription description) override {
    return setDescription("set-local-description", std::move(description));
  }
  engine::Task<void> setRemoteDescription(SessionDescription description) override {
    return setDescription("set-remote-description", std::move(description));
  }

  void addIceCandidate(const IceCandidate& candidate) override {
    // Checked first because shutDown() has set the webrtc pointer to null by then.
    if (state_->closed) throw WebRTCError("The connection is closed");
    // An empty candidate passes, being the sign that the other side has no more; it goes to
    // webrtcbin as null.
    if (!candidate.candidate.empty() && candidate.candidate.rfind("candidate:", 0) != 0)
      throw WebRTCError("An ICE candidate does not begin with \"candidate:\"");
    // A candidate is one line of a session description; a break in it would start another line.
    if (candidate.candidate.find_first_of("\r\n") != std::string::npos)
      throw WebRTCError("An ICE candidate holds a line break");
    // A given index that is not negative wins over the mid. With index -1 and mid "audio", the
    // position of "audio" in the remote description is used.
    guint index = candidate.sdpMLineIndex && *candidate.sdpMLineIndex >= 0
                      ? static_cast<guint>(*candidate.sdpMLineIndex)
                      : mlineOfMid(candidate.sdpMid);
    g_signal_emit_by_name(state_->webrtc, "add-ice-candidate", index,
                          candidate.candidate.empty() ? nullptr : candidate.candidate.c_str());
  }

  // Turns webrtcbin's reply into reports, adding the levels measured in the pipeline. The local
  // `state` keeps the data alive if the connection is destroyed during the wait; nothing after the
  // wait uses the object itself.
  engine::Task<std::vector<StatsReport>> stats() override {
    std::shared_ptr<State> state = state_;
    if (state->closed) throw WebRTCError("The connection is closed");
    auto pending = newPromise(state->inFlight);
    // The null stands for the pad: statistics are asked for the whole connection, not for one
    // stream.
    g_signal_emit_by_name(state->webrtc, "get-stats", nullptr, pending->promise);
    co_await pending->answered;
    std::vector<StatsReport> reports;
    const GstStructure* reply = gst_promise_get_reply(pending->promise);
    for (int i = 0; reply && i < gst_structure_n_fields(reply); ++i) {
      const GValue* value = gst_structure_get_value(reply, gst_structure_nth_field_name(reply, i));
      // Each report is a structure nested in one field of the reply; a field of another kind, or
      // an entry without a type, is skipped.
      if (!value || !GST_VALUE_HOLDS_STRUCTURE(value)) continue;
      const GstStructure* entry = gst_value_get_structure(value);
      GstWebRTCStatsType type;
      if (!gst_structure_get(entry, "type", GST_TYPE_WEBRTC_STATS_TYPE, &type, nullptr)) continue;
      StatsReport report;
      report.type = statsTypeName(type);
      if (const char* id = gst_structure_get_string(entry, "id")) report.id = id;
      if (const char* kind = gst_structure_get_string(entry, "kind")) report.kind = kind;
      for (int k = 0; k < gst_structure_n_fields(entry); ++k)
        report.keys.emplace_back(gst_structure_nth_field_name(entry, k));
      guint64 count = 0;
      // The received counter is tried first and the sent one only if that is absent; with neither,
      // `packets` is left unset.
      if (gst_structure_get_uint64(entry, "packets-received", &count) ||
          gst_structure_get_uint64(entry, "packets-sent", &count))
        report.packets = static_cast<long long>(count);
      if (gst_structure_get_uint64(entry, "bytes-received", &count) ||
          gst_structure_get_uint64(entry, "bytes-sent", &count))
        report.bytes = static_cast<long long>(count);
      if (type == GST_WEBRTC_STATS_INBOUND_RTP) {
        if (report.kind.empty()) report.kind = "audio";
        // These values come from the playback chain's level element; streams that play at the same
        // time share them.
        report.audioLevel = state->speakerLevel;
        report.totalAudioEnergy = state->speakerEnergy;
      }
      reports.push_back(std::move(report));
    }
    // webrtcbin reports no capture levels: the microphone's level element stands for the media source.
    if (state->stream) {
      StatsReport source;
      source.type = "media-source";
      source.id = "media-source-audio";
      source.kind = "audio";
      source.audioLevel = state->micLevel;
      source.totalAudioEnergy = state->micEnergy;
      source.keys = {"type", "id", "kind", "audioLevel", "totalAudioEnergy"};
      reports.push_back(std::move(source));
    }
    co_return reports;
  }

  // Gives one line for each transceiver, such as "mid=0 direction=sendrecv". It reads the
  // negotiated direction, so before negotiation the line says "none" even though addStream() has
  // set a wish.
  std::vector<std::string> transceivers() const override {
    std::vector<std::string> lines;
    GArray* transceivers = nullptr;
    g_signal_emit_by_name(state_->webrtc, "get-transceivers", &transceivers);
    for (guint i = 0; transceivers && i < transceivers->len; ++i) {
      GstWebRTCRTPTransceiver* transceiver = g_array_index(transceivers, GstWebRTCRTPTransceiver*, i);
      g_autofree char* mid = nullptr;
      GstWebRTCRTPTransceiverDirection direction = GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_NONE;
      g_object_get(transceiver, "mid", &mid, "current-direction", &direction, nullptr);
      auto* directions =
          static_cast<GEnumClass*>(g_type_class_ref(GST_TYPE_WEBRTC_RTP_TRANSCEIVER_DIRECTION));
      const GEnumValue* named = g_enum_get_value(directions, direction);
      lines.push_back(std::string("mid=") + (mid ? mid : "none") +
                      " direction=" + (named ? named->value_nick : "none"));
      g_type_class_unref(directions);
    }
    if (transceivers) g_array_unref(transceivers);
    return lines;
  }

  PeerConnectionState connectionState() const override { return state_->connection; }

  // Does its work without suspending; the destructor's later shutDown() then finds `closed` set
  // and returns.
  engine::Task<void> close() override {
    shutDown();
    co_return;
  }

  engine::Broadcast<IceCandidate>& localCandidates() override { return state_->candidates; }
  engine::Broadcast<PeerConnectionState>& connectionStates() override { return state_->connectionStates; }
  engine::Broadcast<IceConnectionState>& iceConnectionStates() override { return state_->iceStates; }
  engine::Broadcast<std::string>& remoteTracks() override { return state_->remoteTracks; }

 private:
  // What the library's callbacks reach; it outlives the connection object until the pipeline has stopped.
  struct State {
    GstElement* pipeline = nullptr;
    // Owned by the pipeline, and set to null together with it.
    GstElement* webrtc = nullptr;
    GstElement* micLevelElement = nullptr;
    guint busWatch = 0;
    // Set first in shutDown(); main-loop callbacks that were queued earlier see it and emit
    // nothing.
    bool closed = false;
    bool playing = false;
    PeerConnectionState connection = PeerConnectionState::fresh;
    std::shared_ptr<GstLocalAudioStream> stream;
    // Weak, so that the State alone does not keep the stack alive; linkPlayback() copes with it
    // being gone.
    std::weak_ptr<GstStackState> stack;
    // Levels run from 0 to 1 and hold the latest reading; energies are sums that only grow.
    double micLevel = 0, speakerLevel = 0, micEnergy = 0, speakerEnergy = 0;
    std::vector<std::string> localMids;  // the local description's media ids, by m-line
    std::vector<std::string> remoteMids;
    std::shared_ptr<State> self;  // the callbacks' hold; given up at shut-down
    std::shared_ptr<OperationsInFlight> inFlight = std::make_shared<OperationsInFlight>();
    engine::Broadcast<IceCandidate> candidates;
    engine::Broadcast<PeerConnectionState> connectionStates;
    engine::Broadcast<IceConnectionState> iceStates;
    engine::Broadcast<std::string> remoteTracks;
  };

  // Runs on library threads, where `self` is still set because shutDown() resets it only after the
  // pipeline has stopped.
  static std::weak_ptr<State> weakOf(gpointer data) { return static_cast<State*>(data)->self; }

  static void onIceCandidate(GstElement*, guint mline, gchar* candidate, gpointer data) {
    std::weak_ptr<State> weak = weakOf(data);
    // Copied, since the signal's string is only valid during the call.
    std::string text = candidate ? candidate : "";
    onMainLoop([weak, mline, text] {
      auto state = weak.lock();
      if (!state || state->closed) return;
      IceCandidate out{text, std::nullopt, static_cast<int>(mline)};
      if (mline < state->localMids.size()) out.sdpMid = state->localMids[mline];
      state->candidates.emit(out);
    });
  }

  static void onConnectionState(GstElement* webrtc, GParamSpec*, gpointer data) {
    GstWebRTCPeerConnectionState value;
    // Read when the change is announced and carried along, so the main loop handles this change's
    // value, not a later one.
    g_object_get(webrtc, "connection-state", &value, nullptr);
    std::weak_ptr<State> weak = weakOf(data);
    onMainLoop([weak, value] {
      auto state = weak.lock();
      if (!state || state->closed) return;
      const PeerConnectionState next = connectionStateOf(value);
      // Different library states may map to the same one, and repeated notices occur; listeners
      // hear real changes only.
      if (next == state->connection) return;
      state->connection = next;
      state->connectionStates.emit(next);
    });
  }

  static void onIceState(GstElement* webrtc, GParamSpec*, gpointer data) {
    GstWebRTCICEConnectionState value;
    g_object_get(webrtc, "ice-connection-state", &value, nullptr);
    std::weak_ptr<State> weak = weakOf(data);
    onMainLoop([weak, value] {
      auto state = weak.lock();
      if (!state || state->closed) return;
      state->iceStates.emit(iceStateOf(value));
    });
  }

  // An incoming RTP stream: decoded and played on the main loop's side of the pipeline.
  static void onIncomingPad(GstElement*, GstPad* pad, gpointer data) {
    // webrtcbin also announces the sink pad that addStream() requests for the microphone; only
    // source pads carry incoming sound.
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
    // Linked here, on the streaming thread, before the first packet reaches the unlinked pad.
    auto* state = static_cast<State*>(data);
    // Without working playback no remote track is announced.
    if (!linkPlayback(*state, pad)) return;
    std::weak_ptr<State> weak = weakOf(data);
    onMainLoop([weak] {
      auto alive = weak.lock();
      if (alive && !alive->closed) alive->remoteTracks.emit(std::string("audio"));
    });
  }

  // Builds the decoding and playback chain for one incoming pad, starts it and links it; false
  // when the chain cannot be built or linked. Runs on a streaming thread.
  static bool linkPlayback(State& state, GstPad* pad) {
    auto stack = state.stack.lock();
    std::string sinkDescription = "pulsesink name=out";
    bool pulse = true;
    if (stack && stack->options.sink) {
      sinkDescription = *stack->options.sink;
      // With a sink from the options there is no "out" element to direct, so the device handling
      // below is skipped.
      pulse = false;
    }
    GError* error = nullptr;
    const std::string description =
        "rtpopusdepay ! opusdec ! audioconvert ! audioresample ! level name=level interval=50000000 "
        "post-messages=true ! " +
        sinkDescription;
    GstElement* chain = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
    if (!chain) {
      g_warning("The call's playback cannot be built: %s", error ? error->message : "unknown");
      g_clear_error(&error);
      return false;
    }
    gst_bin_add(GST_BIN(state.pipeline), chain);
    if (pulse && stack) {
      if (GstElement* out = gst_bin_get_by_name(GST_BIN(chain), "out")) {
        // Without a present output the device is set to null, which leaves the choice to the sound
        // server.
        const auto output = stack->presentOutput();
        g_object_set(out, "device", output ? output->c_str() : nullptr, nullptr);
        stack->watchPlayback(out, output);  // the reference is given back at shut-down
      }
    }
    // An element added to a running pipeline stays in NULL by itself; it has to be brought to the
    // pipeline's state before data arrives.
    gst_element_sync_state_with_parent(chain);
    GstPad* sinkPad = gst_element_get_static_pad(chain, "sink");
    const bool linked = gst_pad_link(pad, sinkPad) == GST_PAD_LINK_OK;
    gst_object_unref(sinkPad);
    return linked;
  }

  static gboolean onBusMessage(GstBus*, GstMessage* message, gpointer data) {
    auto* state = static_cast<State*>(data);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT) {
      const GstStructure* structure = gst_message_get_structure(message);
      if (structure && gst_structure_has_name(structure, "level")) {
        const auto peak = linearPeak(structure);
        if (peak) {
          const bool mic =
              state->micLevelElement && GST_MESSAGE_SRC(message) == GST_OBJECT(state->micLevelElement);
          (mic ? state->micLevel : state->speakerLevel) = *peak;
          (mic ? state->micEnergy : state->speakerEnergy) += *peak * *peak * 0.05;
        }
      }
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
      GError* error = nullptr;
      gst_message_parse_error(message, &error, nullptr);
      // An error is only logged; the connection's state follows webrtcbin's own notices.
      g_warning("The call's media reported an error from %s: %s", GST_OBJECT_NAME(GST_MESSAGE_SRC(message)),
                error ? error->message : "unknown");
      g_clear_error(&error);
    }
    // Any other result would remove the watch, and levels would stop arriving.
    return G_SOURCE_CONTINUE;
  }

  // Called before each operation as well as by addStream(), so a connection that only receives
  // gets started too; later calls do nothing.
  void play() {
    if (state_->playing) return;
    state_->playing = true;
    if (gst_element_set_state(state_->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
      throw WebRTCError("The call's media cannot start");
  }

  // Finds the position of a mid in the remote description. A missing or unknown mid gives 0, the
  // first media line.
  guint mlineOfMid(const std::optional<std::string>& mid) const {
    if (!mid) return 0;
    for (std::size_t i = 0; i < state_->remoteMids.size(); ++i)
      if (state_->remoteMids[i] == *mid) return static_cast<guint>(i);
    return 0;
  }

  static std::vector<std::string> midsOf(const GstSDPMessage* sdp) {
    std::vector<std::string> mids;
    for (guint i = 0; i < gst_sdp_message_medias_len(sdp); ++i) {
      const char* mid = gst_sdp_media_get_attribute_val(gst_sdp_message_get_media(sdp, i), "mid");
      // A media section without a mid is known by its position, so the list keeps one entry per
      // line and its indexes stay true.
      mids.emplace_back(mid ? mid : std::to_string(i));
    }
    return mids;
  }

  // Asks webrtcbin for an offer or an answer and returns it as text. It does not apply it; the
  // caller passes it to setLocalDescription().
  engine::Task<SessionDescription> describe(bool offer) {
    std::shared_ptr<State> state = state_;
    if (state->closed) throw WebRTCError("The connection is closed");
    play();
    auto pending = newPromise(state->inFlight);
    g_signal_emit_by_name(state->webrtc, offer ? "create-offer" : "create-answer", nullptr, pending->promise);
    co_await pending->answered;
    // The wait gives the main loop time to run close(), after which the result is of no use.
    if (state->closed) throw WebRTCError("The connection was closed meanwhile");
    throwIfRefused(pending->promise, offer ? "Creating the offer" : "Creating the answer");
    const GstStructure* reply = gst_promise_get_reply(pending->promise);
    GstWebRTCSessionDescription* description = nullptr;
    if (!reply ||
        !gst_structure_get(reply, offer ? "offer" : "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION,
                           &description, nullptr) ||
        !description)
      throw WebRTCError(offer ? "No offer was made" : "No answer was made");
    SessionDescription out{offer ? "offer" : "answer", sdpText(description)};
    // gst_structure_get returned a copy, so it is freed here, after its text was taken.
    gst_webrtc_session_description_free(description);
    co_return out;
  }

  // Parses the text, remembers its media ids and lets webrtcbin apply it. `signal` names the side,
  // and with it the list of mids to replace.
  engine::Task<void> setDescription(const char* signal, SessionDescription description) {
    std::shared_ptr<State> state = state_;
    if (state->closed) throw WebRTCError("The connection is closed");
    GstWebRTCSDPType type;
    if (description.type == "offer") {
      type = GST_WEBRTC_SDP_TYPE_OFFER;
    } else if (description.type == "answer") {
      type = GST_WEBRTC_SDP_TYPE_ANSWER;
    } else if (description.type == "pranswer") {
      type = GST_WEBRTC_SDP_TYPE_PRANSWER;
    } else {
      // Any other type, "rollback" included, ends here before anything is changed.
      throw WebRTCError("A session description's type is neither offer nor answer");
    }
    GstSDPMessage* sdp = nullptr;
    gst_sdp_message_new(&sdp);
    if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(description.sdp.data()),
                                     static_cast<guint>(description.sdp.size()), sdp) != GST_SDP_OK ||
        gst_sdp_message_medias_len(sdp) == 0) {
      gst_sdp_message_free(sdp);
      throw WebRTCError("A session description does not parse");
    }
    const bool local = std::string_view(signal) == "set-local-description";
    (local ? state->localMids : state->remoteMids) = midsOf(sdp);
    // The wrapper takes over `sdp`, so freeing the wrapper below releases both.
    GstWebRTCSessionDescription* wrapped = gst_webrtc_session_description_new(type, sdp);
    play();
    auto pending = newPromise(state->inFlight);
    g_signal_emit_by_name(state->webrtc, signal, wrapped, pending->promise);
    gst_webrtc_session_description_free(wrapped);
    co_await pending->answered;
    if (state->closed) throw WebRTCError("The connection was closed meanwhile");
    throwIfRefused(pending->promise,
                   local ? "Setting the local description" : "Setting the remote description");
  }

  // Stops the media and releases everything, once; close() and the destructor both end up here.
  void shutDown() {
    if (!state_ || state_->closed) return;
    State& state = *state_;
    state.closed = true;
    if (auto stack = stack_) {
      // The stack's list is shared between connections, so only sinks inside this pipeline are let
      // go. This needs the pipeline still intact, as the ancestor check walks up the elements'
      // parents. The lock ends with this block and is not held during the wait below.
      std::lock_guard<std::mutex> lock(stack->mutex);
      for (auto it = stack->pulseSinks.begin(); it != stack->pulseSinks.end();) {
        if (gst_object_has_as_ancestor(GST_OBJECT(it->first), GST_OBJECT(state.pipeline))) {
          gst_object_unref(it->first);
          it = stack->pulseSinks.erase(it);
        } else {
          ++it;
        }
      }
    }
    // From here no new library event reaches the State; those already queued are stopped by
    // `closed`.
    g_signal_handlers_disconnect_by_data(state.webrtc, &state);
    // The library's thread lowers the count itself, so the answers get through even while this
    // blocks the main loop.
    if (!state.inFlight->waitUntilNoneIsLeft(kOperationsSettle))
      g_warning("A call operation was still unanswered when its connection stopped");
    gst_element_set_state(state.pipeline, GST_STATE_NULL);
    // The watch holds a raw pointer to the State and has to go before `self` is dropped.
    if (state.busWatch) g_source_remove(state.busWatch);
    state.busWatch = 0;
    gst_object_unref(state.pipeline);
    state.pipeline = nullptr;
    state.webrtc = nullptr;
    state.micLevelElement = nullptr;
    // The stream may live on with the caller; it has to forget its elements, which went with the
    // pipeline.
    if (state.stream) state.stream->detach();
    state.stream.reset();
    // Emitted here because the notify handler is already disconnected; listeners get the closed
    // state once.
    if (state.connection != PeerConnectionState::closed) {
      state.connection = PeerConnectionState::closed;
      state.connectionStates.emit(PeerConnectionState::closed);
    }
    // Breaks the circle made in the constructor, last of all. state_ still holds the State, so it
    // is not freed while this method uses it.
    state.self.reset();
  }

  std::shared_ptr<GstStackState> stack_;
  std::shared_ptr<State> state_;
};

}  // namespace

// The file's only way in: callers see the interface alone. Throws WebRTCError when webrtcbin is
// not installed.
std::shared_ptr<PeerConnection> makeGstPeerConnection(std::shared_ptr<GstStackState> stack,
                                                      const PeerConnectionConfig& config) {
  return std::make_shared<GstPeerConnection>(std::move(stack), config);
}

}  // namespace velmora::plugins
