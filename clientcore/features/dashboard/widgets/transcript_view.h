#pragma once

// The transcript of a conversation as chat bubbles: the record's final "Transcript" with the AI's tool uses
// between the turns, or, while the call runs and there is none yet, the live buffer of its detail state
// (live turns by turn order, live tool uses after the turn they followed, the partial turn last, in italics).
// Each bubble has its speaker above it ("You", "AI", a contact's name for a number, "Other party") and its
// time offset below it; the user's own turns stand at the end side.
//
// A turn with an offset calls onTurnActivated (play from here) when given; the turn being heard is
// highlighted with setHighlightedTurn.

#include <gtkmm/box.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/contacts/contact_lookup.h"
#include "clientcore/features/dashboard/state/conversation_detail_notifier.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::conversations {

// "m:ss" as milliseconds; nothing for any other form.
std::optional<std::int64_t> turnOffsetMs(const nlohmann::json& turn);
// The label above a turn (see above); `aiNumberDigits` is the account's default AI number's digits.
std::string speakerLabel(const AppLocalizations& texts, const nlohmann::json& turn, bool userSide,
                         const ContactNameResolver& resolver);
bool isUserSide(const nlohmann::json& turn, const std::string& aiNumberDigits);
// A live turn in the shape of a transcript turn.
nlohmann::json liveTurnAsTurn(const AppLocalizations& texts, const LiveTurn& turn);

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
  void show(const nlohmann::json& record, const ConversationDetailState& state, bool loading);
  void setHighlightedTurn(std::optional<std::size_t> index);
  // The row of a final turn, when built.
  Gtk::Widget* turnRow(std::size_t index) const;
  std::size_t rowCount() const { return rows_; }

 private:
  Gtk::Widget* bubble(const nlohmann::json& turn, std::optional<std::size_t> index, bool partial);

  const AppLocalizations& texts_;
  TranscriptViewOptions options_;
  // The rows in the box, in order, each under the key and signature it was built from (see show).
  struct BuiltRow {
    std::string key;
    std::string signature;
    Gtk::Widget* widget = nullptr;
    std::optional<std::size_t> turnIndex;
  };
  std::vector<BuiltRow> built_;
  std::map<std::size_t, Gtk::Widget*> turnRows_;
  std::optional<std::size_t> highlighted_;
  struct Shown {
    nlohmann::json record;
    ConversationDetailState state;
    bool loading = false;
  };
  std::optional<Shown> shown_;
  std::size_t rows_ = 0;
};

}  // namespace velmora::conversations
