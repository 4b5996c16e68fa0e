/*
 * Shows a heading over a body that is rebuilt for each state of the watched actor list. The
 * constructor packs both once and starts the watch, and render then empties the body and fills it
 * with exactly one of four views: loading, failure, empty or rows. Retry does not draw anything
 * itself: it invalidates the provider, and the new state comes back through the same watch. A tap
 * on a row only calls onChoose_, so the tick stays on the actor given at construction until the
 * owner builds a new section.
 */
#include "clientcore/features/conversations/widgets/actor_filter_section.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <utility>

#include "clientcore/core/contacts/contact_lookup.h"
#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/providers/actions_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/contact_avatar.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/skeletons/shimmer_loading.h"
#include "clientcore/core/widgets/skeletons/skeleton_shapes.h"
#include "clientcore/core/widgets/text_label.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::conversations {
namespace {

Gtk::Label* wrapped(const std::string& text, theme::TextRole role, std::string_view colour) {
  return widgets::makeTextLabel(text, {.role = role, .colour = colour, .wrap = widgets::LabelWrap::words});
}

}  // namespace

ActorFilterSection::ActorFilterSection(engine::ProviderContainer& container,
                                       std::shared_ptr<const AppLocalizations> texts,
                                       std::optional<std::string> current,
                                       std::function<void(std::string)> onChoose)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8),
      container_(container),
      ref_(container),
      texts_(std::move(texts)),
      current_(std::move(current)),
      onChoose_(std::move(onChoose)) {
  widgets::setAutomationId(*this, "dashboard.filter.actors");
  auto* heading = wrapped(texts_->dashboardCalendareventdetailsheetActorLabel(), theme::TextRole::titleSmall,
                          theme::css::kTextPrimary);
  widgets::markHeading(*heading);
  pack_start(*heading, Gtk::PACK_SHRINK);
  pack_start(body_, Gtk::PACK_SHRINK);
  // The watch is bound to this widget, since its callback uses this. The retry button must
  // invalidate this same provider and kind, or the reload would not reach render.
  engine::watchWidget(ref_, actorsProvider(kConversationActorsKind), GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<std::vector<std::string>>& actors) { render(actors); });
}

void ActorFilterSection::render(const engine::AsyncValue<std::vector<std::string>>& actors) {
  const AppLocalizations& t = *texts_;
  widgets::clear(body_);
  // The order of these tests matters. A reload that still has its earlier value is not treated as
  // loading, so the rows stay up instead of flashing to bars. A state with both an error and a
  // value shows the failure, because the error is tested first.
  if (actors.isLoading() && !actors.hasValue()) {
    auto* bars = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    for (const double width : {88.0, 120.0, 72.0})
      bars->pack_start(*Gtk::make_managed<widgets::SkeletonLine>(width, 32, 16), Gtk::PACK_SHRINK);
    auto* shimmer = Gtk::make_managed<widgets::ShimmerLoading>(*bars);
    // The bars hold no text, so the shimmer carries the heading's words as its accessible name.
    widgets::setAccessibleName(*shimmer, t.dashboardCalendareventdetailsheetActorLabel());
    widgets::setAutomationId(*shimmer, "dashboard.filter.actors.loading");
    body_.pack_start(*shimmer, Gtk::PACK_SHRINK);
  } else if (actors.hasError()) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->pack_start(
        *wrapped(t.activityContactsLoadFailed(), theme::TextRole::bodyMedium, theme::css::kDangerText),
        Gtk::PACK_EXPAND_WIDGET);
    auto* retry = Gtk::make_managed<Gtk::Button>(t.commonRetry());
    retry->get_style_context()->add_class(std::string(theme::css::kTextButton));
    widgets::setAutomationId(*retry, "dashboard.filter.actors.retry");
    retry->signal_clicked().connect(
        [this] { container_.invalidate(actorsProvider(kConversationActorsKind)); });
    row->pack_start(*retry, Gtk::PACK_SHRINK);
    body_.pack_start(*row, Gtk::PACK_SHRINK);
  } else if (actors.hasValue() && actors.value().empty()) {
    auto* none = wrapped(t.dashboardDashboardscreenNoActorsAvailable(), theme::TextRole::bodyMedium,
                         theme::css::kTextSecondary);
    widgets::setAutomationId(*none, "dashboard.filter.actors.empty");
    body_.pack_start(*none, Gtk::PACK_SHRINK);
  } else if (actors.hasValue()) {
    // One resolver serves the whole list, and each row's text and avatar use it, so both look the
    // name up in the same place.
    const ContactNameResolver resolver = contactsCacheNameResolver(container_);
    for (const std::string& actor : actors.value()) {
      const ContactInfo contact = getContactInfo(actor, resolver);
      // An empty current_ equals no actor, so without a current filter no row is ticked.
      const bool chosen = current_ == actor;
      std::optional<std::string> subtitle;
      // Only a known contact gets a second line: its stored phone, or the actor string itself when
      // the contact has none. Any other actor shows its title alone.
      if (contact.isContact) subtitle = PhoneNumberService::ltrIsolate(contact.phone.value_or(actor));
      // The tap handler keeps its own copy of the actor, because the loop's reference belongs to a
      // list that may be gone by the time of the tap.
      auto* tile = Gtk::make_managed<widgets::AppListTile>(
          t, widgets::AppListTileOptions{
                 .leading = Gtk::make_managed<widgets::ContactAvatar>(widgets::ContactAvatar::Options{
                     .nameOrNumber = actor, .size = 32, .resolver = resolver}),
                 .title = contact.phone ? PhoneNumberService::ltrIsolate(contact.displayName)
                                        : contact.displayName,
                 .subtitle = subtitle,
                 .trailing = chosen ? widgets::makeGlyph(widgets::Glyph::check, 20) : nullptr,
                 .onTap = [this, actor] { onChoose_(actor); },
                 .padding = widgets::Insets::symmetric(4, 8),
                 .selected = chosen});
      widgets::setAutomationId(*tile, "dashboard.filter.actor." + actor);
      body_.pack_start(*tile, Gtk::PACK_SHRINK);
    }
  }
  // GTK widgets start hidden, and this body is often filled after the section is already on
  // screen, so the new children must be shown here.
  body_.show_all();
}

}  // namespace velmora::conversations
