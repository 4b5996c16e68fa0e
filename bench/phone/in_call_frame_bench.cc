// Frames of the AI conversation screen in a real window (run it on a display, for instance inside
// scripts/with-session): the orb animating while the assistant speaks, over a live transcript of 500 turns,
// against the same window with the orb still (animations off) and no transcript, in the same run. Prints
// how long the main loop is busy for each frame (layout and drawing), over 240 frames.
//
//   scripts/with-session build-rel/bench/bench_phone_in_call_frames
//
// What to look for: the animating screen's frames stay within a 60 Hz frame's time, and the transcript's
// turns cost the frames little beyond those in view.
#include <gtk/gtk.h>
#include <gtkmm/settings.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/main_loop_meter.h"
#include "bench/support/next_frame.h"
#include "bench/support/themed_gtk.h"
#include "clientcore/core/calls/voip_state_provider.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/features/phone/in_call/ai_conversation_view.h"
#include "clientcore/features/phone/in_call/state/live_transcript_notifier.h"
#include "clientcore/features/phone/in_call/widgets/voice_orb.h"

namespace {

using namespace velmora;
using Clock = std::chrono::steady_clock;

constexpr int kFrames = 240;
constexpr int kTurns = 500;
constexpr char kCallId[] = "bench-call";

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Result {
  double meanMs = 0;
  double p95Ms = 0;
  double worstMs = 0;
  std::uint64_t orbFrames = 0;
};

Result screen(bool animating, int turns) {
  Gtk::Settings::get_default()->property_gtk_enable_animations() = animating;
  engine::ProviderContainer container;
  VoIPState state;
  container.read(voipStateProvider.notifier())
      .set(state.copyWith({.status = VoIPCallStatus::connected,
                           .activeCallId = std::string(kCallId),
                           .callRemoteNumber = std::string("ai"),
                           .callStartTime = std::chrono::system_clock::now(),
                           .isAIOrRecordingCall = true,
                           .isAssistantSpeaking = animating}));
  auto& transcript = container.read(phone::liveTranscriptProvider.notifier());
  for (int i = 1; i <= turns; ++i) {
    transcript.appendChunk(
        kCallId, true, i % 2 ? std::optional<std::string>("user") : std::optional<std::string>("2"),
        "Turn " + std::to_string(i) + ": a sentence or two of what was said on the call.", i);
  }
  std::shared_ptr<const AppLocalizations> texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  Gtk::Window window;
  window.set_default_size(1024, 760);
  auto* view = Gtk::manage(new phone::calls::AiConversationView(container, texts, nullptr));
  window.add(*view);
  window.show_all();
  bench::MainLoopMeter meter;
  for (int i = 0; i < 5; ++i) nextFrame(window, meter);
  const std::uint64_t orbBefore = view->orb().frames();
  std::vector<double> frames;
  for (int i = 0; i < kFrames; ++i) frames.push_back(ms(nextFrame(window, meter)));
  Result result;
  result.orbFrames = view->orb().frames() - orbBefore;
  double sum = 0;
  for (double f : frames) sum += f;
  result.meanMs = sum / frames.size();
  std::sort(frames.begin(), frames.end());
  result.p95Ms = frames[static_cast<std::size_t>(0.95 * (frames.size() - 1))];
  result.worstMs = frames.back();
  window.remove();
  return result;
}

void print(const char* name, int turns, const Result& r) {
  std::printf("%-10s %4d turns  %d frames  mean %6.2f ms  p95 %6.2f ms  worst %6.2f ms  orb frames %llu\n",
              name, turns, kFrames, r.meanMs, r.p95Ms, r.worstMs,
              static_cast<unsigned long long>(r.orbFrames));
}

}  // namespace

int main(int argc, char** argv) {
  velmora::bench::ThemedGtk gtk(argc, argv, "bench_phone_in_call_frames");
  if (!gtk.ready()) return 1;
  print("animating", kTurns, screen(true, kTurns));
  print("still", 0, screen(false, 0));
  return 0;
}
