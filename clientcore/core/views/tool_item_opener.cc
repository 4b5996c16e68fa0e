#include "clientcore/core/views/tool_item_opener.h"

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/router_provider.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/views/state/tool_activity_presenter.h"
#include "clientcore/core/views/tool_found_items.h"
#include "clientcore/core/widgets/notification_host.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"

namespace velmora::widgets {
namespace {

constexpr const char* kLogName = "ToolItems";

ModalContext contextOf(engine::Ref& ref, const std::shared_ptr<const AppLocalizations>& texts,
                       Gtk::Widget& from) {
  return {ref.read(routerProvider)->rootNavigator(), texts, from};
}

// Pushes a route that names an item; an id of another shape is refused with a log line.
bool pushItemRoute(engine::Ref& ref, const std::string& prefix, const std::string& id) {
  if (!isToolItemId(id)) {
    devWarn("A tool item with an unusable id was not opened", kLogName);
    return false;
  }
  (void)ref.read(routerProvider)->push(prefix + id);
  return true;
}

engine::Task<void> openOne(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts, Gtk::Widget& from,
                           std::string entity, std::string id) {
  if (entity == "conversation" || entity == "job") {
    if (!pushItemRoute(ref, entity == "job" ? "/job/" : "/conversation/", id))
      AppNotificationOverlay::show(from, texts->transcriptToolOpenFailed(), true);
    co_return;
  }
  if (entity == "job_template") {
    (void)ref.read(routerProvider)->push("/job-templates");
    co_return;
  }
  const auto load = [&ref, &entity, &id] { return loadToolItem(ref.read(apiClientProvider), entity, id); };
  engine::JobOutcome<std::optional<ToolItem>> loaded = co_await engine::settle(load);
  // The row that asked is still there: a row that went took this task with it.
  if (loaded.failed()) {
    devWarn("A tool item could not be loaded", kLogName, nullptr, engine::describeException(loaded.error()));
    AppNotificationOverlay::show(from, texts->transcriptToolOpenFailed(), true);
    co_return;
  }
  std::optional<ToolItem> item = loaded.take();
  if (!item) {
    AppNotificationOverlay::show(from, texts->transcriptToolItemGone());
    co_return;
  }
  engine::Task<void> open = openToolItem(ref, texts, from, std::move(*item));
  co_await std::move(open);
}

}  // namespace

engine::Task<void> openToolActivity(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts,
                                    Gtk::Widget& from, TranscriptToolActivity activity) {
  const std::vector<std::string> ids = activity.openIds();
  if (ids.empty()) co_return;
  if (ids.size() == 1) {
    engine::Task<void> one = openOne(ref, texts, from, activity.entity(), ids.front());
    co_await std::move(one);
    co_return;
  }
  const ModalContext context = contextOf(ref, texts, from);
  BottomSheetOptions options;
  options.title = toolActivityDisplayTitle(*texts, activity);
  const std::string entity = activity.entity();
  engine::Task<std::optional<bool>> sheet = showAppBottomSheet<bool>(
      context,
      [ref, texts, entity, ids](engine::DialogHandle) -> Gtk::Widget* {
        return Gtk::make_managed<ToolFoundItems>(ref, texts, entity, ids);
      },
      std::move(options));
  co_await std::move(sheet);
}

engine::Task<void> openToolItem(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts,
                                Gtk::Widget& from, ToolItem item) {
  if (item.entity == "conversation" || item.entity == "job") {
    if (!pushItemRoute(ref, item.entity == "job" ? "/job/" : "/conversation/", item.id))
      AppNotificationOverlay::show(from, texts->transcriptToolOpenFailed(), true);
    co_return;
  }
  if (item.entity == "job_template") {
    (void)ref.read(routerProvider)->push("/job-templates");
    co_return;
  }
  if (item.entity == "contact") {
    if (item.contact) (void)ref.read(routerProvider)->push("/contacts/edit", *item.contact);
    co_return;
  }
  const ToolItemSheets sheets = ref.read(toolItemSheetsProvider);
  const ModalContext context = contextOf(ref, texts, from);
  if (item.entity == "action") {
    if (!sheets.actionSheet) {
      devWarn("No action item sheet is wired", kLogName);
      co_return;
    }
    engine::Task<void> sheet = sheets.actionSheet(context, item.record);
    co_await std::move(sheet);
    co_return;
  }
  if (item.entity == "event") {
    if (!sheets.eventSheet) {
      devWarn("No calendar event sheet is wired", kLogName);
      co_return;
    }
    nlohmann::json event = item.record;
    // Each save opens the sheet again with the saved event; this task ends with its owner.
    while (true) {
      engine::Task<std::optional<nlohmann::json>> sheet = sheets.eventSheet(context, event);
      std::optional<nlohmann::json> saved = co_await std::move(sheet);
      if (!saved) break;
      event = std::move(*saved);
    }
  }
}

}  // namespace velmora::widgets
