/*
 * Draws the state of an account data export and turns its one button into either a new request or
 * a download. A click starts a coroutine on the notifier; the notifier's state reaches state_
 * through follow(), which queues a render, and render() rebuilds body_ from state_ alone. The
 * coroutines never touch the widgets in body_: they only report their outcome as a notification.
 */
#include "clientcore/features/settings/data_export_screen.h"

#include <glibmm/main.h>
#include <gtkmm/label.h>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/busy_button.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/skeletons/shimmer_loading.h"
#include "clientcore/core/widgets/skeletons/skeleton_shapes.h"
#include "clientcore/core/widgets/text_label.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::settings {

namespace {

using settings::ExportStatus;

Gtk::Label* paragraph(const std::string& text, std::optional<theme::TextRole> role = std::nullopt) {
  return widgets::makeTextLabel(text, {.role = role});
}

}  // namespace

// The base class is initialised first and still reads texts; only afterwards is the pointer moved
// into texts_. The constructor body must therefore use texts_, as the parameter is empty by then.
DataExportScreen::DataExportScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                                   engine::ProviderContainer& container)
    : SettingsPage(*texts, context, texts->dataExportTitle(), "settings.data-export"),
      texts_(std::move(texts)),
      ref_(container) {
  column().set_spacing(20);
  Gtk::Label* intro = paragraph(texts_->dataExportIntro(), theme::TextRole::bodyLarge);
  intro->set_margin_top(8);
  column().pack_start(*intro, Gtk::PACK_SHRINK);
  column().pack_start(body_, Gtk::PACK_SHRINK);
  // Following starts before refresh() so that the changes made by the refresh reach this page. The
  // direct render() draws the current state at once instead of waiting for the main loop.
  follow(ref_, settings::dataExportProvider, state_, queuedRender_);
  render();
  show_all();
  notifier().refresh();
}

// Looked up on each call, so the screen keeps no reference to the notifier between uses.
settings::DataExportNotifier& DataExportScreen::notifier() {
  return ref_.read(settings::dataExportProvider.notifier());
}

bool DataExportScreen::polling() { return notifier().polling(); }

engine::Task<void> DataExportScreen::request() {
  engine::Task<bool> asking = notifier().request();
  // settle() hands an exception back as an outcome, so a failed request ends in a notification
  // here and does not leave the coroutine. A request that completes with false shows nothing.
  const engine::JobOutcome<bool> sent = co_await engine::settle(std::move(asking));
  if (sent.failed()) {
    widgets::showApiErrorNotification(*this, *texts_, sent.error());
  } else if (sent.value()) {
    widgets::AppNotificationOverlay::show(*this, texts_->dataExportRequested());
  }
}

engine::Task<void> DataExportScreen::download() {
  engine::Task<std::optional<settings::ExportDownload>> opening = notifier().download();
  const engine::JobOutcome<std::optional<settings::ExportDownload>> outcome =
      co_await engine::settle(std::move(opening));
  // The value is itself optional, so there are three quiet or loud endings besides failure: no
  // value shows nothing, opened shows nothing, and any other result shows the link failure.
  if (outcome.failed()) {
    widgets::showApiErrorNotification(*this, *texts_, outcome.error());
  } else if (outcome.value() && *outcome.value() != settings::ExportDownload::opened) {
    widgets::showLinkFailureNotification(*this, *texts_);
  }
}

void DataExportScreen::renderSoon() {
  // Rebuilt from the main loop: the button that was pressed may be what changed the state.
  queuedRender_.request();
}

void DataExportScreen::render() {
  // This pass draws the latest state_, so a render still waiting in the queue would only build the
  // same widgets again.
  queuedRender_.cancel();
  const AppLocalizations& t = *texts_;
  widgets::clear(body_);
  body_.set_spacing(16);
  // The order of these checks sets what wins: a load error hides both the loading bar and any
  // status still held, and loading hides the status. Each case returns early, so no action button
  // appears beside them.
  if (state_.loadError) {
    body_.pack_start(*Gtk::make_managed<widgets::RecoveryErrorView>(
                         state_.loadError, [this] { notifier().refresh(); }, t,
                         widgets::RecoveryErrorOptions{.errorTitle = t.dataExportStatusLoadFailed(),
                                                       .fallbackMessage = t.commonConnectionErrorRetry()}),
                     Gtk::PACK_SHRINK);
    body_.show_all();
    return;
  }
  if (state_.loading) {
    auto* bar = Gtk::make_managed<widgets::SkeletonLine>(180, 48, 24);
    bar->set_halign(Gtk::ALIGN_START);
    auto* shimmer = Gtk::make_managed<widgets::ShimmerLoading>(*bar);
    widgets::setAutomationId(*shimmer, "settings.data-export.loading");
    body_.pack_start(*shimmer, Gtk::PACK_SHRINK);
    body_.show_all();
    return;
  }
  // With no error, no load running and no status, the body stays empty.
  if (!state_.status) return;

  // Packs an icon beside the given text as one live region, so a screen reader can announce a
  // status change. The icon is hidden from it because the text already carries the meaning.
  auto statusLine = [&](widgets::Glyph glyph, std::string_view colour, Gtk::Widget& text) {
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    Gtk::Image* icon = widgets::makeGlyph(glyph, 24);
    icon->get_style_context()->add_class(std::string(colour));
    icon->set_valign(Gtk::ALIGN_START);
    widgets::hideFromAssistiveTechnology(*icon);
    line->pack_start(*icon, Gtk::PACK_SHRINK);
    line->pack_start(text, Gtk::PACK_EXPAND_WIDGET);
    widgets::markLiveRegion(*line);
    widgets::setAutomationId(*line, "settings.data-export.status");
    body_.pack_start(*line, Gtk::PACK_SHRINK);
  };
  // These two carry the choice out of the switch: an unset button means no action is offered, as
  // while processing, and downloads decides what a click starts.
  std::optional<std::string> button;
  bool downloads = false;
  switch (*state_.status) {
    case ExportStatus::processing:
      statusLine(widgets::Glyph::clock, theme::css::kTextSecondary, *paragraph(t.dataExportProcessing()));
      break;
    case ExportStatus::ready: {
      auto* text = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
      text->pack_start(*paragraph(t.dataExportReadyTitle(), theme::TextRole::titleMedium), Gtk::PACK_SHRINK);
      text->pack_start(*paragraph(t.dataExportReadyBody()), Gtk::PACK_SHRINK);
      statusLine(widgets::Glyph::checkCircle, theme::css::kSuccessText, *text);
      button = t.dataExportDownloadButton();
      downloads = true;
      break;
    }
    // downloads stays false here, so retrying asks for a new export and does not try to fetch the
    // failed one.
    case ExportStatus::failed:
      statusLine(widgets::Glyph::warningCircle, theme::css::kDangerText, *paragraph(t.dataExportFailed()));
      button = t.commonRetry();
      break;
    case ExportStatus::expired: {
      Gtk::Label* text = paragraph(t.dataExportExpired());
      // This status has no icon and bypasses statusLine, so the live region and the automation id
      // have to be set by hand to match the other statuses.
      widgets::markLiveRegion(*text);
      widgets::setAutomationId(*text, "settings.data-export.status");
      body_.pack_start(*text, Gtk::PACK_SHRINK);
      button = t.dataExportRequestButton();
      break;
    }
    case ExportStatus::none:
      button = t.dataExportRequestButton();
      break;
  }
  if (button) {
    auto* action = Gtk::make_managed<widgets::BusyButton>(*button, theme::css::kFilledButton);
    // Both follow state_.busy, so the button takes no second click while the notifier reports work
    // in progress. The next render, drawn from the changed state, enables it again.
    action->setBusy(state_.busy);
    action->set_sensitive(!state_.busy);
    action->set_halign(Gtk::ALIGN_START);
    widgets::setAutomationId(*action, "settings.data-export.action");
    // downloads is copied because the local is gone by the time of a click. The conditional
    // creates only the chosen coroutine, and alive_ ties it to this screen.
    action->signal_clicked().connect(
        [this, downloads] { engine::spawn(downloads ? download() : request(), alive_, "data export"); });
    body_.pack_start(*action, Gtk::PACK_SHRINK);
  }
  body_.show_all();
}

}  // namespace velmora::settings
