/*
 * Draws one web source as a tappable row, with its title above its host and date, and opens its
 * address on a tap. The constructor builds the row once; open() then runs as a task on alive_,
 * fetches the launcher from its provider at that moment and shows a notice when the page did not
 * open.
 */
#include "clientcore/core/views/tool_activity_source_link.h"

#include <glib.h>
#include <gtkmm/box.h>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/utils/local_time_zone.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/legal_links_footer.h"
#include "clientcore/core/views/state/outside_text.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::widgets {
namespace {

using theme::TextRole;
namespace css = theme::css;

// The source's day at local noon, so that the short date shows that very day.
i18n::TimePoint dayOf(const std::chrono::year_month_day& day) {
  // Midnight UTC would fall on the evening before in zones west of it: 1 March 00:00 UTC is 29
  // February 19:00 at UTC-5 in a leap year. Local noon stays on the day itself.
  GDateTime* noon =
      utils::newLocalDateTime(static_cast<int>(day.year()), static_cast<int>(unsigned(day.month())),
                              static_cast<int>(unsigned(day.day())), 12, 0, 0);
  // Without a local time the day's noon in UTC has to do.
  if (!noon) return std::chrono::sys_days(day) + std::chrono::hours(12);
  const gint64 seconds = g_date_time_to_unix(noon);
  // The GDateTime is a counted reference owned here, so it is released once its seconds are read.
  g_date_time_unref(noon);
  return i18n::TimePoint(std::chrono::seconds(seconds));
}

}  // namespace

WebSearchSourceLauncher defaultWebSearchSourceLauncher(engine::Ref& ref) {
  std::shared_ptr<engine::platform::UrlLauncher> launcher = ref.watch(urlLauncherProvider);
  // The returned function shares ownership of the launcher and so keeps it alive for as long as
  // the function itself is kept.
  return [launcher](std::string url) { return openHttpsLink(launcher, std::move(url)); };
}

ToolActivitySourceLink::ToolActivitySourceLink(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts,
                                               ToolActivitySource source)
    : ref_(ref), texts_(std::move(texts)), source_(std::move(source)) {
  theme::setCssClass(target_, css::kRoundedTapTarget);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_margin_start(24);
  row->set_margin_top(4);
  row->set_margin_bottom(4);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  column->set_valign(Gtk::ALIGN_CENTER);
  // A source without a title shows its host in both lines. Title and host come from the web, so
  // both pass through outsideDisplayText before they are shown or spoken.
  const std::string title = outsideDisplayText(source_.title().empty() ? source_.host() : source_.title());
  title_ = makeDomainLabel(title, TextRole::bodyMedium, css::kTintText, {.maxLines = 2});
  column->pack_start(*title_, Gtk::PACK_SHRINK);
  std::string second = outsideDisplayText(source_.host());
  if (source_.date()) {
    const i18n::FormatScope scope = formatScopeOf(*texts_);
    second += " · " + i18n::formatShortDateWithYear(dayOf(*source_.date()), i18n::localeTagOf(scope));
  }
  host_ = makeDomainLabel(second, TextRole::labelSmall, css::kTextTertiary, {.maxLines = 1});
  host_->set_lines(1);
  host_->set_line_wrap(false);
  column->pack_start(*host_, Gtk::PACK_SHRINK);
  row->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Image* out = makeGlyph(Glyph::arrowSquareOut, 16);
  theme::setCssClass(*out, css::kTextTertiary);
  out->set_valign(Gtk::ALIGN_CENTER);
  // The arrow is only decoration; the row's accessible name below already carries title, host and
  // date.
  hideFromAssistiveTechnology(*out);
  row->pack_end(*out, Gtk::PACK_SHRINK);
  target_.add(*row);
  pack_start(target_, Gtk::PACK_EXPAND_WIDGET);
  target_.set_size_request(-1, 48);
  target_.setRole(TapTarget::Role::button);
  markLink(target_);
  setAccessibleName(target_, title + ", " + second);
  // Spawned on alive_, so the task ends with this widget and may use `this` while it runs.
  target_.setOnTap([this] { engine::spawn(open(), alive_, "web source"); });
  show_all();
}

engine::Task<void> ToolActivitySourceLink::open() {
  // Reading the provider inside this task lets settle() catch its exceptions along with those of
  // the launch. The named lambda lives in open()'s frame, which keeps its captured `this` valid
  // across the wait.
  const auto launch = [this]() -> engine::Task<bool> {
    const WebSearchSourceLauncher launcher = ref_.read(webSearchSourceLauncherProvider);
    // An empty launcher gives false, which ends in the same notice as a launch that was turned
    // down.
    co_return launcher&& co_await launcher(source_.url());
  };
  const engine::JobOutcome<bool> opened = co_await engine::settle(launch());
  // Only an exception has details worth logging; a plain false goes straight to the notice.
  if (opened.failed()) {
    devWarn("A web source could not be opened", "ToolActivity", nullptr,
            engine::describeException(opened.error()));
  }
  // Still there: a link that went took this task with it.
  if (opened.failed() || !opened.value()) {
    // value() is read only after failed() has been ruled out, since a failed outcome holds an
    // error in place of a result.
    AppNotificationOverlay::show(*this, texts_->transcriptWebSearchOpenFailed(), true);
  }
}

}  // namespace velmora::widgets
