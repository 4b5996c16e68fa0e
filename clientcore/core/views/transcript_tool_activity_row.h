#pragma once

// TranscriptToolActivityRow: one tool use of the AI in a saved conversation's transcript, between the spoken
// turns: the tool's glyph (the warning mark when it failed), its title and, under it, what it found; a ring
// while the tool still runs (none when the desktop asks for reduced motion). An activity that refers to items
// is one button with a caret that opens them (openToolActivity); a web search lists its sources as links
// below. Every text from the activity is shown as text, isolated from the words around it.
//
// It reads the item sheets and the source launcher from the provider container, and opens items through the
// navigation its screen gives; what it starts goes with it.
//
//   box.pack_start(*Gtk::make_managed<TranscriptToolActivityRow>(ref, texts, navigation, activity),
//                  Gtk::PACK_SHRINK);

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <memory>
#include <vector>

#include "clientcore/core/models/calls/transcript_tool_activity.h"
#include "clientcore/core/views/tool_activity_source_link.h"
#include "clientcore/core/views/tool_item_navigation.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/state/ref.h"

namespace velmora::widgets {

class TranscriptToolActivityRow : public Gtk::Box {
 public:
  TranscriptToolActivityRow(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts,
                            ToolItemNavigation navigation, TranscriptToolActivity activity);

  const TranscriptToolActivity& activity() const { return activity_; }
  bool tappable() const { return !activity_.openIds().empty(); }
  TapTarget& target() { return target_; }
  Gtk::Label& titleView() { return *title_; }
  // Null when the row shows no detail.
  Gtk::Label* detailView() const { return detail_; }
  Gtk::Image& glyphView() { return *glyph_; }
  // Null unless the activity runs and motion is allowed.
  Gtk::Spinner* progressRing() const { return ring_; }
  // Null unless tappable.
  Gtk::Image* caret() const { return caret_; }
  const std::vector<ToolActivitySourceLink*>& sourceLinks() const { return links_; }

 private:
  engine::Ref ref_;
  std::shared_ptr<const AppLocalizations> texts_;
  ToolItemNavigation navigation_;
  TranscriptToolActivity activity_;
  TapTarget target_;
  Gtk::Image* glyph_ = nullptr;
  Gtk::Label* title_ = nullptr;
  Gtk::Label* detail_ = nullptr;
  Gtk::Spinner* ring_ = nullptr;
  Gtk::Image* caret_ = nullptr;
  std::vector<ToolActivitySourceLink*> links_;
  engine::AliveToken alive_;
};

}  // namespace velmora::widgets
