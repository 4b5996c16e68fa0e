#pragma once

// TranscriptToolActivityLine: one tool use of the AI in the live transcript during a call: the glyph and the
// one-line form of the activity (toolActivityLine), at most two lines. Not tappable, no progress ring.

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <memory>

#include "clientcore/core/models/calls/transcript_tool_activity.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::widgets {

class TranscriptToolActivityLine : public Gtk::Box {
 public:
  TranscriptToolActivityLine(const AppLocalizations& texts, const TranscriptToolActivity& activity);

  Gtk::Label& textView() { return *text_; }
  Gtk::Image& glyphView() { return *glyph_; }

 private:
  Gtk::Image* glyph_ = nullptr;
  Gtk::Label* text_ = nullptr;
};

}  // namespace velmora::widgets
