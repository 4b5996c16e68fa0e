/*
 * Turns the live transcript of one call into a scrolled column of rows. The constructor listens to
 * liveTranscriptProvider, and both that listener and setOptions lead to rebuild, which reads the
 * provider again and either shows a message or makes a list of Line values. showLines compares
 * that list with lines_ and tells rows_ what changed, and rows_ calls buildLine by index to get a
 * widget. rows_ and turnOn_ point at widgets inside content_, so clearing content_ means resetting
 * both, and lines_ has to match what rows_ was last told.
 */
#include "clientcore/features/phone/in_call/widgets/live_transcript_view.h"

#include <glibmm/main.h>
#include <glibmm/ustring.h>
#include <gtkmm/adjustment.h>

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/views/transcript_tool_activity_line.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/label_fit.h"
#include "clientcore/core/widgets/page_rows.h"
#include "clientcore/core/widgets/text_label.h"

namespace velmora::phone::calls {
namespace {

// Drops every space, tab and newline, inner ones included, and lowers the rest byte by byte, so "
// User" becomes "user". The cast to unsigned char is needed because std::tolower is undefined for
// negative values, which bytes of UTF-8 text can be where char is signed.
std::string lowerTrimmed(const std::string& text) {
  std::string out;
  for (const char c : text)
    if (c != ' ' && c != '\t' && c != '\n')
      out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return out;
}

Gtk::Label* textLine(const std::string& text, bool secondary) {
  return widgets::makeTextLabel(
      text, {.role = theme::TextRole::bodyMedium,
             .colour = secondary ? theme::css::kTextSecondary : theme::css::kTextPrimary});
}

// set_attributes replaces the label's whole list, so passing the empty one takes the slant off
// again.
void setItalic(Gtk::Label& label, bool italic) {
  Pango::AttrList attributes;
  if (italic) {
    Pango::AttrInt style = Pango::Attribute::create_attr_style(Pango::STYLE_ITALIC);
    attributes.insert(style);
  }
  label.set_attributes(attributes);
}

}  // namespace

bool pendingTextIsUpright(std::string_view text) {
  // Walking a ustring gives code points, which the ranges below need; the single bytes of the view
  // would match none of them. One hit anywhere decides for the whole text: "ok" followed by
  // U+B124, which lies in 0xAC00 to 0xD7AF, is upright.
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

// An unknown tag such as "3" gives the same result as no tag at all, and rebuild then draws the
// turn without a name above it.
std::optional<std::string> speakerLabel(const AppLocalizations& texts,
                                        const std::optional<std::string>& speaker,
                                        const std::optional<std::string>& otherSpeakerLabel) {
  if (!speaker) return std::nullopt;
  const std::string tag = lowerTrimmed(*speaker);
  if (tag == "1" || tag == "user") return texts.callShareSpeakerYou();
  if (tag == "assistant" || tag == "model") return texts.callShareSpeakerAi();
  if (tag == "2") {
    // A label of nothing but white space counts as absent, so it cannot leave a blank heading.
    if (otherSpeakerLabel && !utils::trimWhiteSpace(*otherSpeakerLabel).empty())
      return utils::trimmedCopy(*otherSpeakerLabel);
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
    // The furthest scroll position is upper minus page size: content 900 high in a pane of 300
    // gives 600. set_value emits value_changed and not changed, so this handler does not set
    // itself off.
    const Glib::RefPtr<Gtk::Adjustment> v = scroll_.get_vadjustment();
    v->set_value(v->get_upper() - v->get_page_size());
  });
  transcripts_ = container_.listen(liveTranscriptProvider,
                                   [this](const std::optional<LiveTranscripts>&, const LiveTranscripts& all) {
                                     // Compares shared pointers, not texts: an update that leaves
                                     // this call's transcript object in place skips the rebuild.
                                     if (transcriptOf(all, options_.callId) != shown_) rebuild();
                                   });
  show_all();
  // options_ still has an empty call id here, so this draws the waiting line until setOptions
  // names a call.
  rebuild();
}

void LiveTranscriptView::setOptions(Options options) {
  // Two callbacks cannot be compared, so only whether one is set counts, which is what decides if
  // the button exists. A replaced callback still takes effect without a rebuild, because options_
  // is stored either way and the click handler reads it from there.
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
  const AppLocalizations& t = *texts_;
  if (!shown_ || shown_->empty()) {
    // Clearing takes the rows and the button away with everything else, so the pointers to them
    // are reset and lines_ is emptied. showLines takes a null rows_ as the sign to set the list up
    // again.
    widgets::clear(content_);
    turnOn_ = nullptr;
    rows_ = nullptr;
    lines_.clear();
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
  std::vector<TranscriptToolActivity> activities(shown_->activities->begin(), shown_->activities->end());
  // The merge below walks the activities with one cursor and needs them in ascending order. A
  // stable sort keeps those that follow the same turn in the order they arrived.
  std::stable_sort(activities.begin(), activities.end(),
                   [](const auto& a, const auto& b) { return a.afterTurnOrder() < b.afterTurnOrder(); });
  std::vector<Line> lines;
  lines.reserve(shown_->finals.size() + activities.size() + 1);
  std::size_t cursor = 0;
  std::optional<std::string> lastLabel;
  const auto gap = [&](int px) { return lines.empty() ? 0 : px; };
  const auto activitiesBefore = [&](std::optional<std::int64_t> order) {
    // Emits the activities that belong before turn `order`, or all that are left when it is empty.
    // With turns 1, 2 and 3 and an activity after turn 2, the test 2 < 2 fails at turn 2 and 2 < 3
    // holds at turn 3, so it lands between them. This relies on the final turns coming in
    // ascending order.
    while (cursor < activities.size() && (!order || activities[cursor].afterTurnOrder() < *order)) {
      lines.push_back(
          Line{.key = "activity:" + activities[cursor].id(), .activity = activities[cursor], .gap = gap(8)});
      ++cursor;
      // An activity breaks the run, so the next turn names its speaker again even when it is the
      // same one.
      lastLabel.reset();
    }
  };
  for (const LiveTranscriptTurn& turn : shown_->finals) {
    activitiesBefore(turn.turnOrder);
    std::optional<std::string> label = speakerLabel(t, turn.speaker, options_.otherSpeakerLabel);
    Line line{.key = "turn:" + std::to_string(turn.turnOrder), .text = turn.text};
    // A turn without a label leaves lastLabel alone: "You", no label, "You" shows the name once.
    if (!label || label == lastLabel) {
      line.gap = gap(4);
    } else {
      line.gap = gap(8);
      lastLabel = label;
      line.label = std::move(label);
    }
    lines.push_back(std::move(line));
  }
  activitiesBefore(std::nullopt);
  if (!shown_->pendingText.empty())
    lines.push_back(Line{.key = "pending", .text = shown_->pendingText, .pending = true, .gap = gap(4)});
  showLines(std::move(lines));
}

void LiveTranscriptView::showLines(std::vector<Line> lines) {
  if (!rows_) {
    widgets::clear(content_);
    turnOn_ = nullptr;
    lines_.clear();
    content_.set_valign(Gtk::ALIGN_END);
    rows_ = Gtk::make_managed<widgets::PageRows>([this](std::size_t index) { return buildLine(index); });
    content_.pack_start(*rows_, Gtk::PACK_SHRINK);
    rows_->show();
  }
  // A line drawn from the same thing as before keeps its widget: a live turn adds its line, and the partial
  // text that became it is drawn again.
  std::size_t same = 0;
  while (same < lines_.size() && same < lines.size() && lines_[same] == lines[same]) ++same;
  // All old lines are still at the front, so lines were only added or nothing changed, and a new
  // count is enough. A list that has just been set up also ends here, with lines_ empty.
  if (same == lines_.size()) {
    lines_ = std::move(lines);
    rows_->setCount(lines_.size());
    return;
  }
  // The keys are views into the strings of lines_, so lines_ may be replaced only after the last
  // lookup.
  std::unordered_map<std::string_view, std::size_t> before;
  for (std::size_t i = same; i < lines_.size(); ++i) before.emplace(lines_[i].key, i);
  std::vector<std::optional<std::size_t>> from(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i < same) {
      from[i] = i;
      continue;
    }
    const auto found = before.find(lines[i].key);
    // The key finds the candidate, but the whole line has to match for its widget to stay. Going
    // from [turn:1, pending] to [turn:1, turn:2] gives [0, none], so turn 2 is built anew.
    if (found != before.end() && lines_[found->second] == lines[i]) from[i] = found->second;
  }
  // buildLine reads lines_, so the new list has to be in place before the rows are told.
  lines_ = std::move(lines);
  rows_->remap(from);
}

Gtk::Widget* LiveTranscriptView::buildLine(std::size_t index) {
  if (index >= lines_.size()) return nullptr;
  const Line& line = lines_[index];
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  // The gap is drawn inside the row's own widget and is compared as part of Line, so a row whose
  // gap changes is built again.
  if (line.gap > 0) {
    auto* space = Gtk::make_managed<Gtk::Box>();
    space->set_size_request(-1, line.gap);
    box->pack_start(*space, Gtk::PACK_SHRINK);
  }
  if (line.activity) {
    box->pack_start(*Gtk::make_managed<widgets::TranscriptToolActivityLine>(*texts_, *line.activity),
                    Gtk::PACK_SHRINK);
  } else {
    if (line.label) {
      auto* name = Gtk::make_managed<Gtk::Label>(*line.label);
      name->set_xalign(0);
      theme::applyTextRole(*name, theme::TextRole::labelSmall);
      theme::setCssClass(*name, theme::css::kTextSecondary);
      box->pack_start(*name, Gtk::PACK_SHRINK);
      auto* space = Gtk::make_managed<Gtk::Box>();
      space->set_size_request(-1, 2);
      box->pack_start(*space, Gtk::PACK_SHRINK);
    }
    Gtk::Label* text = textLine(line.text, line.pending);
    if (line.pending) setItalic(*text, !pendingTextIsUpright(line.text));
    box->pack_start(*text, Gtk::PACK_SHRINK);
  }
  box->show_all();
  return box;
}

std::vector<std::string> LiveTranscriptView::lines() const {
  std::vector<std::string> out;
  // Reads the labels out of the widget tree and not from lines_, so a row without a widget adds
  // nothing. A speaker's name and the turn's text come out as separate entries, name first.
  std::function<void(const Gtk::Widget&)> walk = [&](const Gtk::Widget& widget) {
    if (const auto* label = dynamic_cast<const Gtk::Label*>(&widget)) {
      if (!label->get_text().empty()) out.push_back(label->get_text());
      return;
    }
    // The const_cast is there to reach the get_children overload of a container that is not const;
    // the walk changes nothing.
    if (const auto* container = dynamic_cast<const Gtk::Container*>(&widget))
      for (const Gtk::Widget* child : const_cast<Gtk::Container*>(container)->get_children()) walk(*child);
  };
  walk(content_);
  return out;
}

}  // namespace velmora::phone::calls
