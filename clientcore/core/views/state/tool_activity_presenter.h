#pragma once

// How a tool use of the AI reads in a transcript: ToolActivityPresenter gives each kind of tool its glyph and
// its titles while it runs, when it is done and when it failed; the functions below turn one activity into
// its title, its detail ("3 found", the hosts of a web search) and the one line that the live transcript and
// the shared call text show. A kind the table does not know gets the wrench and the "Used a tool" titles,
// never a failure. The table is built once, on first use.
//
// The activity's texts come from outside (a connected tool's account, the hosts of web sources). The plain
// forms carry them as they are, for shared text; the display forms keep them from turning the text around
// them with direction controls (see outsideDisplayText) and are what the views show.
//
//   const ToolActivityPresenter& presenter = toolActivityPresenter(activity.kind());
//   std::string line = toolActivityLine(texts, activity);           // "Searched your contacts · 1 found"

#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/models/calls/transcript_tool_activity.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora {

// The glyphs of tool activities, named by what they draw.
enum class ToolGlyph {
  squareCheck,
  listChecks,
  calendarPlus,
  calendarCheck,
  calendarCross,
  calendarBlank,
  speechBubbleText,
  speechBubbles,
  addressBook,
  envelope,
  envelopeOpen,
  notePencil,
  paperPlaneTilted,
  note,
  clipboardText,
  briefcase,
  globe,
  plugs,
  plugsConnected,
  clock,
  phoneHangUp,
  wrench,
  // A failed activity: the notification overlay's error mark.
  warning,
};

using ToolActivityText = const std::string& (AppLocalizations::*)() const;

struct ToolActivityPresenter {
  ToolGlyph glyph;
  ToolActivityText done;
  ToolActivityText running;
  ToolActivityText failed;
};

// The table entry of `kind`, else the fallback (wrench, "Used a tool").
const ToolActivityPresenter& toolActivityPresenter(std::string_view kind);

std::string toolActivityTitle(const AppLocalizations& texts, const TranscriptToolActivity& activity);
// Only for a finished activity (ok or empty): the hosts of a web search, "Nothing found", or the count found.
std::optional<std::string> toolActivityDetail(const AppLocalizations& texts,
                                              const TranscriptToolActivity& activity);
// "Searched the web · " and the hosts for a finished web search with hosts; else the title, then " · " and
// the detail when there is one.
std::string toolActivityLine(const AppLocalizations& texts, const TranscriptToolActivity& activity);
// The warning mark for a failed activity, else the presenter's glyph.
ToolGlyph toolActivityGlyph(const TranscriptToolActivity& activity);

// The display forms of the three texts: the same words, with every outside text isolated.
std::string toolActivityDisplayTitle(const AppLocalizations& texts, const TranscriptToolActivity& activity);
std::optional<std::string> toolActivityDisplayDetail(const AppLocalizations& texts,
                                                     const TranscriptToolActivity& activity);
std::string toolActivityDisplayLine(const AppLocalizations& texts, const TranscriptToolActivity& activity);

}  // namespace velmora
