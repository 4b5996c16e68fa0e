#pragma once

// The transcript of a conversation as chat bubbles: the record's final "Transcript" with the AI's tool uses
// between the turns, or, while the call runs and there is none yet, the live buffer of its detail state
// (live turns by turn order, live tool uses after the turn they followed, the partial turn last, in italics).
// Each bubble has its speaker above it ("You", "AI", a contact's name for a number, "Other party") and its
// time offset below it; the user's own turns stand at the end side.
//
// A turn with an offset calls onTurnActivated (play from here) when given; the turn being heard is
// highlighted with setHighlightedTurn.
//
// The bubbles are the kit's PageRows: only the rows in and near the page's view are built, so a call of
// thousands of turns opens at the cost of a screenful, and a live turn adds one row (built when in view).
// Rows keep their widgets across show() while what they are drawn from is unchanged.

#include <gtkmm/box.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/contacts/contact_lookup.h"
#include "clientcore/core/models/calls/transcript_tool_activity.h"
#include "clientcore/features/conversations/records/conversation_detail.h"
#include "clientcore/features/conversations/state/conversation_detail_notifier.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::widgets {
class PageRows;
}

namespace velmora::conversations {

// The label above a turn (see above); `aiNumberDigits` is the account's default AI number's digits.
std::string speakerLabel(const AppLocalizations& texts, const TranscriptTurn& turn, bool userSide,
                         const ContactNameResolver& resolver);
bool isUserSide(const TranscriptTurn& turn, const std::string& aiNumberDigits);
// A live turn in the shape of a transcript turn.
TranscriptTurn liveTurnAsTurn(const AppLocalizations& texts, const LiveTurn& turn);

struct TranscriptViewOptions {
  ContactNameResolver resolver;
  std::string aiNumberDigits;
  // Called with the turn's index and offset when a turn with an offset is activated.
  std::function<void(std::size_t index, std::int64_t offsetMs)> onTurnActivated;
  // The row of a tool use (the kit's TranscriptToolActivityRow, which the screen builds).
  std::function<Gtk::Widget*(const TranscriptToolActivity& activity)> activityRow;
};

class TranscriptView : public Gtk::Box {
 public:
  TranscriptView(const AppLocalizations& texts, TranscriptViewOptions options);

  // Shows the final transcript of `record`, else the live buffer of `state`; `loading` shows the skeleton
  // while neither has anything.
  void show(const ConversationDetail& record, const ConversationDetailState& state, bool loading);
  void setHighlightedTurn(std::optional<std::size_t> index);
  // The row of a final turn, when built.
  Gtk::Widget* turnRow(std::size_t index) const;
  // The row of a final turn, built now, with the page scrolled to bring it into view.
  Gtk::Widget* scrollToTurn(std::size_t index);
  std::size_t rowCount() const { return rows_.size(); }
  // What the view holds now, in order: the rows built, or the skeleton or the text that there is none.
  std::vector<Gtk::Widget*> shownWidgets() const;

 private:
  // One row: a final turn, a live turn (the partial one last) or a tool use. Rows equal across show() keep
  // their widgets.
  struct Row {
    std::string key;
    std::optional<TranscriptTurn> turn;
    std::optional<LiveTurn> live;
    std::optional<TranscriptToolActivity> activity;
    std::optional<std::size_t> turnIndex;
    bool partial = false;
    bool operator==(const Row&) const = default;
  };
  Gtk::Widget* buildRow(std::size_t index);
  Gtk::Widget* bubble(const TranscriptTurn& turn, std::optional<std::size_t> index, bool partial);
  void showRows(std::vector<Row> rows);
  void showPlaceholder(bool loading);
  std::optional<std::size_t> rowOfTurn(std::size_t turnIndex) const;

  const AppLocalizations& texts_;
  TranscriptViewOptions options_;
  std::vector<Row> rows_;
  // The row of each final turn.
  std::vector<std::size_t> turnRows_;
  std::optional<std::size_t> highlighted_;
  widgets::PageRows* pageRows_ = nullptr;
  Gtk::Widget* placeholder_ = nullptr;
};

}  // namespace velmora::conversations
