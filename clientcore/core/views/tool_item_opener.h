#pragma once

// Opening what a tool use of the AI refers to, from a transcript row: one item at once on its own screen or
// sheet, several as a list in a bottom sheet (ToolFoundItems) from which each opens. Conversations and call
// tasks open their screens without a request, call task templates the template list; events, action items
// and contacts are loaded first (loadToolItem), and the user is told when one no longer exists or could not
// be loaded. Every screen is pushed on top of the transcript, so going back returns to it.
//
// The calendar event and action item sheets belong to their features, which the kit cannot reach: the
// start-up hands them in through toolItemSheetsProvider. Screens and sheets open through the navigation the
// screen gave (ToolItemNavigation). An id that is not a plain identifier never becomes part of a route.
//
//   engine::spawn(openToolActivity(ref, texts, *this, navigation, activity), alive_, "tool activity");

#include <gtkmm/widget.h>

#include <functional>
#include <memory>
#include <optional>

#include "clientcore/core/models/calls/transcript_tool_activity.h"
#include "clientcore/core/views/state/tool_item.h"
#include "clientcore/core/views/tool_item_navigation.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/task.h"
#include "engine/state/provider.h"
#include "engine/state/ref.h"

namespace velmora::widgets {

struct ToolItemSheets {
  // The calendar event sheet for the loaded event; the saved event (or its series' master) when the user
  // saved it, else nothing (closed, deleted or dismissed).
  std::function<engine::Task<std::optional<ToolItem>>(const ModalContext& context, ToolItem event)>
      eventSheet;
  // The action item sheet for the loaded action item.
  std::function<engine::Task<void>(const ModalContext& context, ToolItem action)> actionSheet;
};

// None by default: without the features' sheets an event or action item is loaded and not shown (logged).
inline const engine::Provider<ToolItemSheets> toolItemSheetsProvider{
    "toolItemSheetsProvider", [](engine::Ref&) { return ToolItemSheets{}; }};

// Opens what the activity refers to; nothing when it refers to no items.
engine::Task<void> openToolActivity(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts,
                                    Gtk::Widget& from, ToolItemNavigation navigation,
                                    TranscriptToolActivity activity);

// Opens one loaded item: its sheet or its screen. An event sheet that closes with a saved event opens again
// with it, until it closes another way.
engine::Task<void> openToolItem(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts,
                                Gtk::Widget& from, ToolItemNavigation navigation, ToolItem item);

}  // namespace velmora::widgets
