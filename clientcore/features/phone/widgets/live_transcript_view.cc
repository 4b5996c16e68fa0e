/*
 * Shows one call's running transcript as a column of widgets that is rebuilt whole. Provider
 * updates and setOptions() both lead to rebuild(), which reads the call's transcript from the
 * container, remembers it in shown_ and refills content_. Finished turns and tool activities are
 * merged by turn order, and the unfinished text comes last. While there is nothing to show, a
 * placeholder or the offer to turn recording on stands in.
 */
#include "clientcore/features/phone/widgets/live_transcript_view.h"

#include <glibmm/main.h>
#include <glibmm/ustring.h>
#include <gtkmm/adjustment.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/transcript_tool_activity_line.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/label_fit.h"

namespace velmora::calls {
namespace {

// Drops blanks, tabs and line feeds anywhere in the text, not just at its ends: " User " becomes
// "user". The cast to unsigned char is needed because std::tolower() is undefined for negative
// values.
std::string lowerTrimmed(const std::string& text) {
  std::string out;
  for (const char c : text)
    if (c != ' ' && c != '\t' && c != '\n')
      out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return out;
}

Gtk::Label* textLine(const std::string& text, bool secondary) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  widgets::wrapLines(*label);
  label->set_selectable(false);
  theme::applyTextRole(*label, theme::TextRole::bodyMedium);
  theme::setCssClass(*label, secondary ? theme::css::kTextSecondary : theme::css::kTextPrimary);
  return label;
}

// Setting a list without attributes clears an earlier italic, so the call works in both
// directions.
void setItalic(Gtk::Label& label, bool italic) {
  Pango::AttrList attributes;
  if (italic) {
    Pango::AttrInt style = Pango::Attribute::create_attr_style(Pango::STYLE_ITALIC);
    attributes.insert(style);
  }
  label.set_attributes(attributes);
}

}  // namespace

// One character from the Arabic, Hangul, kana or Chinese ideograph ranges makes the whole text
// upright: "OK 가" does, through U+AC00. Glib::ustring yields code points, which the ranges need;
// bytes would not match. Empty text gives false.
bool pendingTextIsUpright(std::string_view text) {
  const Glib::ustring u{std::string(text)};
  for (const gunichar c : u) {
    if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
        (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x1100 && c <= 0x11FF) ||
        (c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x3040 && c <= 0x30FF) ||
        (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF))
      return true;
  }
  return false;
}

// An absent or unknown tag gives no label, and rebuild() then shows the turn without a name.
std::optional<std::string> speakerLabel(const AppLocalizations& texts,
                                        const std::optional<std::string>& speaker,
                                        const std::optional<std::string>& otherSpeakerLabel) {
  if (!speaker) return std::nullopt;
  const std::string tag = lowerTrimmed(*speaker);
  if (tag == "1" || tag == "user") return texts.callShareSpeakerYou();
  if (tag == "assistant" || tag == "model") return texts.callShareSpeakerAi();
  if (tag == "2") {
    // The test ensures that a character other than a blank or tab exists, so both searches below
    // find a position. "  Front desk " comes out as "Front desk"; a blank label falls back to the
    // general word.
    if (otherSpeakerLabel && !lowerTrimmed(*otherSpeakerLabel).empty()) {
      std::string label = *otherSpeakerLabel;
      label.erase(0, label.find_first_not_of(" \t"));
      label.erase(label.find_last_not_of(" \t") + 1);
      return label;
    }
    return texts.speakerLabelThem();
  }
  return std::nullopt;
}

LiveTranscriptView::LiveTranscriptView(engine::ProviderContainer& container,
                                       std::shared_ptr<const AppLocalizations> texts)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container), texts_(std::move(texts)) {
  theme::setCssClass(*this, "call-transcript");
  widgets::setAutomationId(*this, "call.transcript");
  scroll_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll_.set_vexpand(true);
  content_.set_orientation(Gtk::ORIENTATION_VERTICAL);
  content_.set_margin_start(12);
  content_.set_margin_end(12);
  content_.set_margin_top(12);
  content_.set_margin_bottom(12);
  content_.set_valign(Gtk::ALIGN_END);
  scroll_.add(content_);
  pack_start(scroll_, Gtk::PACK_EXPAND_WIDGET);
  // The newest text stays in view: the view follows the end whenever the content grows.
  scroll_.get_vadjustment()->signal_changed().connect([this] {
    const Glib::RefPtr<Gtk::Adjustment> v = scroll_.get_vadjustment();
    v->set_value(v->get_upper() - v->get_page_size());
  });
  // Compares the call's transcript with the one on screen, so an update that touches just other
  // calls causes no rebuild.
  transcripts_ = container_.listen(liveTranscriptProvider,
                                   [this](const std::optional<LiveTranscripts>&, const LiveTranscripts& all) {
                                     if (transcriptOf(all, options_.callId) != shown_) rebuild();
                                   });
  show_all();
  rebuild();
}

// Functions cannot be compared, so only the presence of the callback counts. The options are
// stored even when nothing visible changed, and the button looks up the callback at click time, so
// a replaced one takes effect without a rebuild.
void LiveTranscriptView::setOptions(Options options) {
  const bool same =
      built_ && options.callId == options_.callId &&
      options.otherSpeakerLabel == options_.otherSpeakerLabel &&
      options.recordingOff == options_.recordingOff &&
      static_cast<bool>(options.onTurnOnRecording) == static_cast<bool>(options_.onTurnOnRecording);
  options_ = std::move(options);
  if (!same) rebuild();
}

void LiveTranscriptView::rebuild() {
  built_ = true;
  shown_ = options_.callId.empty() ? nullptr
                                   : transcriptOf(container_.read(liveTranscriptProvider), options_.callId);
  // Deleting a child also removes it from content_; get_children() returned a separate list, so
  // the loop is unaffected. turnOn_ may have pointed at one of them and is reset.
  for (Gtk::Widget* child : content_.get_children()) delete child;
  turnOn_ = nullptr;
  const AppLocalizations& t = *texts_;
  if (!shown_ || shown_->empty()) {
    content_.set_valign(Gtk::ALIGN_CENTER);
    if (options_.recordingOff) {
      auto* off = textLine(t.phoneLiveTranscriptRecordingOff(), true);
      off->set_justify(Gtk::JUSTIFY_CENTER);
      off->set_xalign(0.5);
      widgets::markLiveRegion(*off);
      content_.pack_start(*off, Gtk::PACK_SHRINK);
      if (options_.onTurnOnRecording) {
        turnOn_ = Gtk::make_managed<Gtk::Button>();
        widgets::setGlyphAndLabel(*turnOn_, widgets::Glyph::record, 20,
                                  t.phoneLiveTranscriptTurnOnRecording());
        theme::setCssClass(*turnOn_, theme::css::kTextButton);
        turnOn_->set_halign(Gtk::ALIGN_CENTER);
        turnOn_->set_margin_top(4);
        turnOn_->set_size_request(48, 48);
        widgets::setAutomationId(*turnOn_, "call.transcript.turnOnRecording");
        turnOn_->signal_clicked().connect([this] {
          if (options_.onTurnOnRecording) options_.onTurnOnRecording();
        });
        content_.pack_start(*turnOn_, Gtk::PACK_SHRINK);
      }
    } else {
      auto* listening = textLine(t.phoneLivetranscriptviewListening(), true);
      listening->set_xalign(0.5);
      setItalic(*listening, !pendingTextIsUpright(t.phoneLivetranscriptviewListening()));
      content_.pack_start(*listening, Gtk::PACK_SHRINK);
    }
    content_.show_all();
    return;
  }
  content_.set_valign(Gtk::ALIGN_END);
  // Sorts a copy and leaves the transcript as it is. The stable sort keeps activities that follow
  // the same turn in their given order.
  std::vector<TranscriptToolActivity> activities(shown_->activities->begin(), shown_->activities->end());
  std::stable_sort(activities.begin(), activities.end(),
                   [](const auto& a, const auto& b) { return a.afterTurnOrder() < b.afterTurnOrder(); });
  std::size_t cursor = 0;
  std::optional<std::string> lastLabel;
  bool hasContent = false;
  // Adds space only below existing content, so the first row starts at the top. It must therefore
  // run before hasContent is set for the new row.
  const auto gap = [&](int px) {
    if (!hasContent) return;
    auto* space = Gtk::make_managed<Gtk::Box>();
    space->set_size_request(-1, px);
    content_.pack_start(*space, Gtk::PACK_SHRINK);
  };
  // An activity with afterTurnOrder 3 is held back at turn 3, as 3 < 3 is false, and drawn ahead
  // of turn 4. Without an order all the rest are drawn. The cursor moves forward only, which
  // relies on the sorting above. Resetting lastLabel makes the next turn name its speaker again.
  const auto activitiesBefore = [&](std::optional<std::int64_t> order) {
    while (cursor < activities.size() && (!order || activities[cursor].afterTurnOrder() < *order)) {
      gap(8);
      content_.pack_start(*Gtk::make_managed<widgets::TranscriptToolActivityLine>(t, activities[cursor]),
                          Gtk::PACK_SHRINK);
      hasContent = true;
      ++cursor;
      lastLabel.reset();
    }
  };
  for (const LiveTranscriptTurn& turn : shown_->finals) {
    activitiesBefore(turn.turnOrder);
    const std::optional<std::string> label = speakerLabel(t, turn.speaker, options_.otherSpeakerLabel);
    // A name appears when the speaker changes. Unlabelled turns leave lastLabel alone, so a
    // speaker who goes on after one is not named twice.
    if (!label || label == lastLabel) {
      gap(4);
    } else {
      gap(8);
      auto* name = Gtk::make_managed<Gtk::Label>(*label);
      name->set_xalign(0);
      theme::applyTextRole(*name, theme::TextRole::labelSmall);
      theme::setCssClass(*name, theme::css::kTextSecondary);
      content_.pack_start(*name, Gtk::PACK_SHRINK);
      auto* space = Gtk::make_managed<Gtk::Box>();
      space->set_size_request(-1, 2);
      content_.pack_start(*space, Gtk::PACK_SHRINK);
      lastLabel = label;
    }
    content_.pack_start(*textLine(turn.text, false), Gtk::PACK_SHRINK);
    hasContent = true;
  }
  // Activities after the last finished turn have no later turn to trigger them, so they are drawn
  // here, ahead of the unfinished text.
  activitiesBefore(std::nullopt);
  if (!shown_->pendingText.empty()) {
    gap(4);
    Gtk::Label* pending = textLine(shown_->pendingText, true);
    setItalic(*pending, !pendingTextIsUpright(shown_->pendingText));
    content_.pack_start(*pending, Gtk::PACK_SHRINK);
  }
  content_.show_all();
}

// Walks the widgets depth first and collects label texts in display order, speaker names and
// button captions included. Spacers and empty labels add nothing.
std::vector<std::string> LiveTranscriptView::lines() const {
  std::vector<std::string> out;
  std::function<void(const Gtk::Widget&)> walk = [&](const Gtk::Widget& widget) {
    if (const auto* label = dynamic_cast<const Gtk::Label*>(&widget)) {
      if (!label->get_text().empty()) out.push_back(label->get_text());
      return;
    }
    if (const auto* container = dynamic_cast<const Gtk::Container*>(&widget))
      for (const Gtk::Widget* child : const_cast<Gtk::Container*>(container)->get_children()) walk(*child);
  };
  walk(content_);
  return out;
}

}  // namespace velmora::calls
