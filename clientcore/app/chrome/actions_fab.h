#pragma once

// ActionsFab: the round quick-actions button over the Build and Activity tabs (and, bound to one
// conversation, over its detail screen). It opens the quick-actions sheet anchored to itself: new action
// item, new event, new call task, chat with the AI (ask the AI on a conversation's button), talk to the AI
// and start a recording, each shown only while the service offers it. The sheet is a layer of the root
// navigator: Escape or a press beside it closes it; a chosen row closes it first and then runs its action.
//
// While the sheet is open, a service that stops being offered greys its row out (and makes it inert); one
// that becomes available adds no row until the sheet opens again. The owner says when availability changed
// (availabilityChanged).
//
//   auto* fab = Gtk::make_managed<ActionsFab>(texts, router, ActionsFabOptions{.isAvailable = wallet});

#include <gtkmm/box.h>

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/app/chrome/standalone_quick_action.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/core/widgets/theme_color.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/router/router.h"

namespace velmora::widgets {

enum class QuickActionKind {
  newActionItem,
  newEvent,
  newCallTask,
  chatWithAi,
  askAi,
  talkToAi,
  startRecording
};

// The automation id of a sheet row ("quick-actions.new-event").
std::string_view quickActionId(QuickActionKind kind);

struct QuickActionEntry {
  QuickActionKind kind;
  Glyph icon;
  std::string label;
  int group = 0;  // rows of different groups are parted by a divider
};

// Whether the service offers `service` ("job_call", "ai_text", "ai_live", "recording"); a service the
// wallet does not report counts as offered.
using QuickServiceAvailable = std::function<bool(std::string_view service)>;

// The entries for the current state, in sheet order. `conversationBound`: the button belongs to a
// conversation (the AI entry asks about it, whatever the availability). An empty `isAvailable` offers all.
std::vector<QuickActionEntry> quickActionEntries(const AppLocalizations& texts, bool conversationBound,
                                                 const QuickServiceAvailable& isAvailable);

struct QuickSheetRow {
  QuickActionEntry entry;
  bool enabled = true;
  bool dividerBefore = false;
};
// The rows of a sheet opened with `atOpening` while `current` is what is offered now: every opening entry in
// place, enabled while an entry of the same kind is still offered (that entry then), a divider wherever the
// group changes.
std::vector<QuickSheetRow> quickSheetRows(const std::vector<QuickActionEntry>& atOpening,
                                          const std::vector<QuickActionEntry>& current);

struct QuickSheetGeometry {
  int width = 0, height = 0;                                         // the overlay
  int insetLeft = 0, insetTop = 0, insetRight = 0, insetBottom = 0;  // the window's safe area
  int anchorX = 0, anchorY = 0, anchorWidth = 0, anchorHeight = 0;   // the button
  bool beside = false;                                               // the button sits in a vertical rail
  bool compact = false;
  bool rightToLeft = false;
};
struct QuickSheetRect {
  int x = 0, y = 0, width = 0, maxHeight = 0;
  bool operator==(const QuickSheetRect&) const = default;
};
// The sheet's width and largest height; `x`, `y` for a sheet of `naturalHeight` (kept within maxHeight).
// Over the button: the width between the 16-px margins (at most 400 in a wider window, aligned with the
// button's end edge); beside it: the room towards the far margin, at most 400.
QuickSheetRect quickSheetRect(const QuickSheetGeometry& g, int naturalHeight);

// What the sheet's rows lead to outside the kit; each may be empty.
struct QuickActionHooks {
  // The feature's new-item sheets (true for an action item, false for an event), for the bound conversation
  // and actor; the result is true or the saved item (as the feature's record), nothing when dismissed.
  std::function<engine::Task<std::optional<std::any>>(bool actionItem, std::optional<std::string> callSid,
                                                      std::optional<std::string> defaultActor)>
      openItemSheet;
  // Loads the actions feed and the categorised actions again.
  std::function<void()> refreshActionLists;
  StandaloneQuickActionStarters sessions;
};

struct ActionsFabOptions {
  std::optional<std::string> callSid;
  std::optional<std::string> defaultActor;
  // After an item sheet closed with a result: nothing for a plain "saved", else the saved item.
  std::function<void(std::optional<std::any>)> onItemCreated;
  std::function<void()> onAskAi;
  bool opensBeside = false;
  QuickServiceAvailable isAvailable;
  QuickActionHooks hooks;
};

class ActionsFab : public Gtk::Box {
 public:
  ActionsFab(std::shared_ptr<const AppLocalizations> texts, engine::Router& router,
             ActionsFabOptions options);
  ~ActionsFab() override;

  void toggle();
  // Closes an open sheet without an action.
  void collapse();
  bool isOpen() const { return dialogId_.has_value(); }
  // Recomputes the entries; an open sheet greys out the rows no longer offered.
  void availabilityChanged();
  // The round button itself: one button node, expanded while its sheet is open.
  TapTarget& button() { return button_; }
  bool sessionBusy() const { return sessionBusy_; }

  // Runs the action of an entry as the sheet does once it closed with it.
  void run(QuickActionKind kind);

 private:
  class Sheet;
  engine::Task<void> open();
  engine::Task<void> createItem(bool actionItem);
  engine::Task<void> startSession(StandaloneQuickAction action);
  std::vector<QuickActionEntry> entriesNow() const;

  std::shared_ptr<const AppLocalizations> texts_;
  engine::Router& router_;
  ActionsFabOptions options_;
  TapTarget button_;
  std::optional<std::uint64_t> dialogId_;
  Sheet* sheet_ = nullptr;
  bool sessionBusy_ = false;
  engine::Subscription palette_;
  engine::AliveToken alive_;
};

}  // namespace velmora::widgets
