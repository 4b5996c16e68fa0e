/*
 * Keeps one warning box in step with recordingUnavailableProvider and the ids of the call on
 * screen. A change to either ends in refresh, which decides from both whether the box is visible
 * and what it says.
 */
#include "clientcore/features/phone/in_call/widgets/recording_unavailable_banner.h"

#include <utility>

#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/label_fit.h"

namespace velmora::phone::calls {

RecordingUnavailableBanner::RecordingUnavailableBanner(engine::ProviderContainer& container,
                                                       std::shared_ptr<const AppLocalizations> texts)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 12), container_(container), texts_(std::move(texts)) {
  theme::setCssClass(*this, "call-warning-box");
  widgets::setAutomationId(*this, "call.recordingUnavailable");
  widgets::markLiveRegion(*this);
  Gtk::Image* mark = widgets::makeGlyph(widgets::Glyph::warning, 20);
  theme::setCssClass(*mark, theme::css::kWarningText);
  mark->set_valign(Gtk::ALIGN_START);
  mark->set_margin_start(12);
  mark->set_margin_top(12);
  pack_start(*mark, Gtk::PACK_SHRINK);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  column->set_margin_top(10);
  column->set_margin_bottom(10);
  column->set_margin_end(12);
  auto* title = Gtk::make_managed<Gtk::Label>(texts_->prepaidRecordingOffTitle());
  title->set_xalign(0);
  theme::applyTextRole(*title, theme::TextRole::titleSmall);
  column->pack_start(*title, Gtk::PACK_SHRINK);
  message_.set_xalign(0);
  widgets::wrapLines(message_);
  theme::applyTextRole(message_, theme::TextRole::bodySmall);
  theme::setCssClass(message_, theme::css::kTextSecondary);
  column->pack_start(message_, Gtk::PACK_SHRINK);
  pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  // The order matters: show_all first makes the children visible, and would do nothing once the
  // flag is set. From then on a show_all on the parent skips the box, so refresh alone decides its
  // visibility.
  set_no_show_all(true);
  notices_ =
      container_.listen(recordingUnavailableProvider,
                        [this](const auto&, const std::optional<RecordingUnavailableNotice>&) { refresh(); });
  // Applies a notice that was there before the listener, and settles the visibility that show_all
  // switched on.
  refresh();
}

void RecordingUnavailableBanner::setCallIds(std::vector<std::optional<std::string>> callIds) {
  callIds_ = std::move(callIds);
  refresh();
}

void RecordingUnavailableBanner::refresh() {
  const std::optional<RecordingUnavailableNotice> notice = container_.read(recordingUnavailableProvider);
  const bool applies = notice && notice->showsBannerFor(callIds_);
  // The text is set before the box appears, so it never shows up with an older message. When no
  // notice applies, the last text stays in the hidden label, so message() has a meaning only while
  // shown() is true.
  if (applies) message_.set_text(notice->bannerMessage(*texts_));
  set_visible(applies);
}

}  // namespace velmora::phone::calls
