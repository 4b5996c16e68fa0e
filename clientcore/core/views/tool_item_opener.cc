/*
 * Turns a press on a tool activity or a listed item into a page, a sheet or a notification.
 * openToolActivity() goes by the number of ids: a single one goes through openOne(), which loads
 * it where its kind needs that and hands it to openToolItem(); several go into a list whose tiles
 * call openToolItem() themselves. Kinds are told apart by their entity string, and an unknown one
 * opens nothing. The tasks keep the pressed widget by reference, so they must end with it, as
 * ToolItemTile ensures by spawning on its own alive token.
 */
#include "clientcore/core/views/tool_item_opener.h"

#include <any>
#include <stdexcept>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/views/state/tool_activity_presenter.h"
#include "clientcore/core/views/tool_found_items.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/notification_host.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"

namespace velmora::widgets {
namespace {

constexpr const char* kLogName = "ToolItems";

// Pages are pushed without a modal context, so a null navigator does not stop conversations, jobs,
// templates or contacts from opening; the exception comes only on the paths that reach this
// function.
ModalContext contextOf(const ToolItemNavigation& navigation,
                       const std::shared_ptr<const AppLocalizations>& texts, Gtk::Widget& from) {
  if (!navigation.navigator) throw std::invalid_argument("Tool items open on a screen's root navigator");
  return {*navigation.navigator, texts, from};
}

void push(const ToolItemNavigation& navigation, const std::string& location, std::any extra = {}) {
  if (navigation.push) {
    navigation.push(location, std::move(extra));
  } else {
    devWarn("A tool item was not opened: the screen gave no way to open a page", kLogName);
  }
}

// Pushes a route that names an item; an id of another shape is refused with a log line.
bool pushItemRoute(const ToolItemNavigation& navigation, const RoutePattern<1>& page, const std::string& id) {
  // The id is checked before the location is built from it. False makes the callers show the
  // "could not open" notification.
  if (!isToolItemId(id)) {
    devWarn("A tool item with an unusable id was not opened", kLogName);
    return false;
  }
  push(navigation, page(id));
  return true;
}

engine::Task<void> openOne(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts, Gtk::Widget& from,
                           ToolItemNavigation navigation, std::string entity, std::string id) {
  if (entity == "conversation" || entity == "job") {
    if (!pushItemRoute(navigation, entity == "job" ? routes::job : routes::conversation, id))
      AppNotificationOverlay::show(from, texts->transcriptToolOpenFailed(), true);
    co_return;
  }
  // The template list's location holds no id, so there is nothing to check here, and the same page
  // opens whichever template was named.
  if (entity == "job_template") {
    push(navigation, routes::jobTemplates.str());
    co_return;
  }
  // The lambda refers to this coroutine's own parameters, which stay in its frame across the await
  // below.
  const auto load = [&ref, &entity, &id] { return loadToolItem(ref.read(apiClientProvider), entity, id); };
  engine::JobOutcome<std::optional<ToolItem>> loaded = co_await engine::settle(load);
  // The row that asked is still there: a row that went took this task with it.
  if (loaded.failed()) {
    devWarn("A tool item could not be loaded", kLogName, nullptr, engine::describeException(loaded.error()));
    AppNotificationOverlay::show(from, texts->transcriptToolOpenFailed(), true);
    co_return;
  }
  // A load can succeed without an item: that means the item no longer exists, so the notice
  // differs from the one for a failed load and is shown without the flag passed there.
  std::optional<ToolItem> item = loaded.take();
  if (!item) {
    AppNotificationOverlay::show(from, texts->transcriptToolItemGone());
    co_return;
  }
  engine::Task<void> open = openToolItem(ref, texts, from, std::move(navigation), std::move(*item));
  co_await std::move(open);
}

}  // namespace

engine::Task<void> openToolActivity(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts,
                                    Gtk::Widget& from, ToolItemNavigation navigation,
                                    TranscriptToolActivity activity) {
  const std::vector<std::string> ids = activity.openIds();
  if (ids.empty()) co_return;
  // One id opens directly, without a list. Two ids give the list even if one item turns out to be
  // gone and a single tile remains.
  if (ids.size() == 1) {
    engine::Task<void> one = openOne(ref, texts, from, std::move(navigation), activity.entity(), ids.front());
    co_await std::move(one);
    co_return;
  }
  const ModalContext context = contextOf(navigation, texts, from);
  BottomSheetOptions options;
  options.title = toolActivityDisplayTitle(*texts, activity);
  const std::string entity = activity.entity();
  engine::Task<std::optional<bool>> sheet = showAppBottomSheet<bool>(
      context,
      [ref, texts, navigation, entity, ids](engine::DialogHandle) -> Gtk::Widget* {
        // The builder works on its own copies and holds no reference into this coroutine's frame.
        // No loader is passed, so the list loads through the API client.
        return Gtk::make_managed<ToolFoundItems>(ref, texts, navigation, entity, ids);
      },
      std::move(options));
  co_await std::move(sheet);
}

engine::Task<void> openToolItem(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts,
                                Gtk::Widget& from, ToolItemNavigation navigation, ToolItem item) {
  if (item.entity == "conversation" || item.entity == "job") {
    if (!pushItemRoute(navigation, item.entity == "job" ? routes::job : routes::conversation, item.id))
      AppNotificationOverlay::show(from, texts->transcriptToolOpenFailed(), true);
    co_return;
  }
  if (item.entity == "job_template") {
    push(navigation, routes::jobTemplates.str());
    co_return;
  }
  if (item.entity == "contact") {
    // The contact itself travels as the extra of the edit page; an item without one opens nothing.
    if (item.contact) push(navigation, routes::contactsEdit.str(), *item.contact);
    co_return;
  }
  // Held by value in the frame, so the sheet callbacks stay valid while a sheet is open and for
  // each pass of the event loop below.
  const ToolItemSheets sheets = ref.read(toolItemSheetsProvider);
  const ModalContext context = contextOf(navigation, texts, from);
  if (item.entity == "action") {
    if (!sheets.actionSheet) {
      devWarn("No action item sheet is wired", kLogName);
      co_return;
    }
    engine::Task<void> sheet = sheets.actionSheet(context, std::move(item));
    co_await std::move(sheet);
    co_return;
  }
  if (item.entity == "event") {
    if (!sheets.eventSheet) {
      devWarn("No calendar event sheet is wired", kLogName);
      co_return;
    }
    ToolItem event = std::move(item);
    // Each save opens the sheet again with the saved event; this task ends with its owner.
    while (true) {
      // If the user saves twice and then closes, the sheet opens three times: with the loaded
      // event, with the first saved one and with the second. An empty result ends the loop.
      engine::Task<std::optional<ToolItem>> sheet = sheets.eventSheet(context, event);
      std::optional<ToolItem> saved = co_await std::move(sheet);
      if (!saved) break;
      event = std::move(*saved);
    }
  }
}

}  // namespace velmora::widgets
