#pragma once

// LiveTranscriptView: one call's live transcript in a card (liveTranscriptProvider): the final turns in turn
// order with the speaker's label where the speaker changes, the AI's tool activities after the turn they
// followed, and the partial text of the turn being spoken in the secondary colour. The newest text stays in
// view. Before anything arrived it says "Listening…", or, for a call that is not recorded, that there will be
// no transcript, with a button that turns recording on when the screen gives one.
//
// The lines are the kit's PageRows: only those near the pane's view are built, and a live turn adds its
// line while the lines before it keep their widgets.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/features/phone/in_call/state/live_transcript_notifier.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/subscription.h"
#include "engine/state/provider_container.h"

namespace velmora::widgets {
class PageRows;
}

namespace velmora::phone::calls {

// Upright for text holding Arabic, Hangul, kana or CJK ideographs; italic otherwise.
bool pendingTextIsUpright(std::string_view text);

// The label of a speaker tag: "You", "AI", the far party's label (else "Other party"), or none.
std::optional<std::string> speakerLabel(const AppLocalizations& texts,
                                        const std::optional<std::string>& speaker,
                                        const std::optional<std::string>& otherSpeakerLabel);

class LiveTranscriptView : public Gtk::Box {
 public:
  struct Options {
    std::string callId;
    std::optional<std::string> otherSpeakerLabel;
    bool recordingOff = false;
    // Offered in the recording-off state when set.
    std::function<void()> onTurnOnRecording;
  };

  LiveTranscriptView(engine::ProviderContainer& container, std::shared_ptr<const AppLocalizations> texts);
  void setOptions(Options options);

  // What the pane shows, for tests: every line's text in order.
  std::vector<std::string> lines() const;
  Gtk::Button* turnOnRecordingButton() const { return turnOn_; }

 private:
  // One line of the pane: a final turn (with the speaker's label above it where the speaker changes), a tool
  // activity or the partial text, after a gap of `gap` pixels.
  struct Line {
    std::string key;
    std::string text;
    std::optional<std::string> label;
    std::optional<TranscriptToolActivity> activity;
    bool pending = false;
    int gap = 0;
    bool operator==(const Line&) const = default;
  };
  void rebuild();
  void showLines(std::vector<Line> lines);
  Gtk::Widget* buildLine(std::size_t index);

  engine::ProviderContainer& container_;
  std::shared_ptr<const AppLocalizations> texts_;
  Options options_;
  std::shared_ptr<const LiveTranscript> shown_;
  bool built_ = false;
  Gtk::ScrolledWindow scroll_;
  Gtk::Box content_;
  Gtk::Button* turnOn_ = nullptr;
  std::vector<Line> lines_;
  widgets::PageRows* rows_ = nullptr;
  engine::Subscription transcripts_;
};

}  // namespace velmora::phone::calls
