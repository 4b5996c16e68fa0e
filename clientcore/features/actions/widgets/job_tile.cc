/*
 * Builds a call task's card once, in the constructor, from a copy of the item. The visible meta
 * line and its spoken description are put together in the same pass, so both tell the same facts.
 * Deletion is wired up only when there is a handler and a navigator for the dialog. The menu, the
 * Delete key and the accessible action then meet in requestDelete(), which runs confirmDelete() as
 * a background task, and asking_ keeps that to one dialog at a time.
 */
#include "clientcore/features/actions/widgets/job_tile.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/menuitem.h>
#include <sigc++/adaptors/track_obj.h>

#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/models/actions/outcome_format.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/job_status_badge.h"
#include "clientcore/core/views/state/outside_text.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "engine/async/spawn.h"

namespace velmora::actions {

namespace css = theme::css;
using theme::TextRole;
using widgets::Glyph;

namespace {

// A small glyph and one line of text, both in the tertiary colour.
Gtk::Widget* metaRun(Glyph glyph, const std::string& text) {
  auto* run = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  Gtk::Image* icon = widgets::makeGlyph(glyph, 14);
  theme::setCssClass(*icon, css::kTextTertiary);
  widgets::hideFromAssistiveTechnology(*icon);
  run->pack_start(*icon, Gtk::PACK_SHRINK);
  Gtk::Label* label =
      widgets::makeDomainLabel(text, TextRole::bodySmall, css::kTextTertiary, {.maxLines = 1});
  // Without wrapping inside the label, a run moves to the next line of the wrap box as a whole.
  label->set_line_wrap(false);
  widgets::keepInAccessibleRow(*label);
  run->pack_start(*label, Gtk::PACK_SHRINK);
  run->set_valign(Gtk::ALIGN_CENTER);
  return run;
}

// The contact the task belongs to, as a compact chip.
Gtk::Widget* actorChip(const std::string& actor) {
  auto* chip = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  theme::setCssClass(*chip, "job-tile-actor");
  Gtk::Image* icon = widgets::makeGlyph(Glyph::user, 14);
  theme::setCssClass(*icon, css::kTextSecondary);
  widgets::hideFromAssistiveTechnology(*icon);
  chip->pack_start(*icon, Gtk::PACK_SHRINK);
  Gtk::Label* label =
      widgets::makeDomainLabel(actor, TextRole::labelMedium, css::kTextSecondary, {.maxLines = 1});
  label->set_line_wrap(false);
  widgets::keepInAccessibleRow(*label);
  chip->pack_start(*label, Gtk::PACK_SHRINK);
  chip->set_valign(Gtk::ALIGN_CENTER);
  return chip;
}

}  // namespace

bool JobTile::isTerminalStatus(std::string_view status) {
  // Exact, case-sensitive matches: a status not listed here counts as still open and keeps the
  // primary text colour.
  return status == "completed" || status == "partially_completed" || status == "failed" ||
         status == "cancelled";
}

std::string JobTile::statusOf(const ActionResponse& item) {
  // A missing status and an empty one are treated alike. The constructor passes this one result to
  // the title's colour, the badge and the progress text, so the three agree.
  return item.status && !item.status->empty() ? *item.status : std::string("draft");
}

JobTile::JobTile(std::shared_ptr<const AppLocalizations> texts, ActionResponse item, JobTileOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      texts_(std::move(texts)),
      item_(std::move(item)),
      options_(std::move(options)) {
  // The parameters have been moved from by now, so the body reads the members only.
  const AppLocalizations& t = *texts_;
  const std::string status = statusOf(item_);
  const std::string title =
      item_.title.empty() ? t.jobDetailScreenJobDefaultTitle() : outsideDisplayText(item_.title);

  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  // The card's vertical padding of 12 px above and below adds 24, so the tile is at least 56 px
  // high; -1 leaves the width to the layout.
  row->set_size_request(-1, 56 - 24);
  Gtk::Image* leading = widgets::makeGlyph(Glyph::phoneList, 24);
  theme::setCssClass(*leading,
                     std::string(css::kTonePrefix) + std::string(theme::iconToneName(AppIconTone::amber)));
  widgets::hideFromAssistiveTechnology(*leading);
  leading->set_valign(Gtk::ALIGN_CENTER);
  row->pack_start(*leading, Gtk::PACK_SHRINK);

  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  column->set_valign(Gtk::ALIGN_CENTER);
  Gtk::Label* heading = widgets::makeDomainLabel(
      title, TextRole::titleSmall, isTerminalStatus(status) ? css::kTextSecondary : css::kTextPrimary,
      {.maxLines = 2});
  widgets::setAutomationId(*heading, "job.tile.title");
  column->pack_start(*heading, Gtk::PACK_SHRINK);
  // Filled by metaLine() through the reference, so that call has to come before the description is
  // set on the target.
  std::string description;
  Gtk::Widget* meta = metaLine(status, description);
  column->pack_start(*meta, Gtk::PACK_SHRINK);
  row->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Image* chevron = widgets::makeGlyph(Glyph::caretRight, 16);
  theme::setCssClass(*chevron, css::kTextTertiary);
  widgets::hideFromAssistiveTechnology(*chevron);
  chevron->set_valign(Gtk::ALIGN_CENTER);
  row->pack_start(*chevron, Gtk::PACK_SHRINK);

  // The title is the card's accessible name because the glyphs are hidden from assistive
  // technology. The tap handler looks at options_.onTap at the time of the click, and an empty one
  // makes the click do nothing.
  auto* card = Gtk::make_managed<widgets::AppCard>(
      *row, widgets::AppCardOptions{.padding = widgets::Insets::symmetric(16, 12),
                                    .radius = 16,
                                    .onTap =
                                        [this] {
                                          if (options_.onTap) options_.onTap();
                                        },
                                    .accessibleName = title});
  // Has to be set before offerDelete(), which connects its handlers to this target.
  target_ = card->tapTarget();
  widgets::setAccessibleDescription(*target_, description);
  widgets::setAutomationId(*card, "job.tile." + item_.id);
  if (options_.onDelete && options_.navigator) offerDelete();
  pack_start(*card, Gtk::PACK_SHRINK);
  show_all();
}

JobTile::~JobTile() = default;

// The status badge, the targets' progress, the category and the contact; `description` tells them in words.
Gtk::Widget* JobTile::metaLine(const std::string& status, std::string& description) {
  const AppLocalizations& t = *texts_;
  auto* meta = Gtk::make_managed<widgets::WrapBox>(8, 4);
  widgets::AppStatusBadge* badge = makeJobStatusBadge(t, status);
  widgets::keepInAccessibleRow(*badge);
  meta->append(*badge);
  description = jobStatusLabel(t, status);
  // A single recipient gets no count. With 5 recipients, a task not yet started shows just the 5,
  // and one with 2 finished shows 2 of 5.
  if (item_.totalTargets > 1) {
    const std::string count = jobNotStarted(status, item_.completedTargets)
                                  ? t.jobsDetailRecipientCount(item_.totalTargets)
                                  : t.jobsHomeProgress(item_.completedTargets, item_.totalTargets);
    meta->append(*metaRun(Glyph::usersThree, count));
    description += ", " + count;
  }
  if (!item_.category.empty()) {
    const std::string category = outsideDisplayText(item_.category);
    meta->append(*metaRun(Glyph::folder, category));
    description += ", " + category;
  }
  // The number is first looked up as a contact, and a name that is found replaces it. Phone
  // formatting comes last, so the lookup gets the number without display formatting, and a name
  // that is no number stays as it is.
  if (item_.actor && !item_.actor->empty() && !isPersonalActor(item_.actor)) {
    std::string actor = outsideDisplayText(*item_.actor);
    if (options_.contactName) {
      const ContactInfo info = getContactInfo(actor, options_.contactName);
      if (info.isContact && !info.displayName.empty()) actor = outsideDisplayText(info.displayName);
    }
    if (looksLikePhoneNumber(actor)) actor = PhoneNumberService::formatForDisplayLtr(actor);
    meta->append(*actorChip(actor));
    description += ", " + actor;
  }
  return meta;
}

// Delete from the context menu (right click, Menu, Shift+F10), the Delete key and the accessible action.
void JobTile::offerDelete() {
  const AppLocalizations& t = *texts_;
  target_->addAccessibleAction(t.jobsDetailDeleteCampaign(), [this] { requestDelete(); });
  // Connected to run before the widget's default handler. Returning true for the right button ends
  // the event there, while other buttons pass on to the normal click; the type check leaves out
  // the extra events of a double click.
  target_->signal_button_press_event().connect(
      [this](GdkEventButton* event) {
        if (event->type != GDK_BUTTON_PRESS || event->button != 3) return false;
        openMenu(reinterpret_cast<const GdkEvent*>(event));
        return true;
      },
      false);
  target_->signal_key_press_event().connect([this](GdkEventKey* event) { return onKey(event); }, false);
}

engine::Task<bool> JobTile::confirmDelete() {
  // A second request while the dialog is open, such as a repeating Delete key, ends here with
  // false and opens nothing.
  if (!options_.navigator || !options_.onDelete || asking_) co_return false;
  asking_ = true;
  const AppLocalizations& t = *texts_;
  const widgets::ModalContext context{*options_.navigator, texts_, *this};
  engine::Task<bool> asking =
      widgets::showAppConfirmDialog(context, {.title = t.jobsJobdetailscreenDeleteJob(),
                                              .message = t.jobsDetailDeleteConfirmBody(),
                                              .confirmLabel = t.jobsDetailDeleteCampaign(),
                                              .destructive = true});
  // The coroutine rests here until the user answers, then writes to a member again, so whoever
  // awaits it must keep the tile until the dialog has closed.
  const bool confirmed = co_await std::move(asking);
  // Cleared before the handler runs, so a tile that outlives the deletion can ask again.
  asking_ = false;
  // The caller's deletion may take this tile down: its handler is called from a copy.
  if (confirmed) {
    const std::function<void()> remove = options_.onDelete;
    remove();
  }
  // A local of the coroutine, still valid when the handler has destroyed the tile.
  co_return confirmed;
}

void JobTile::requestDelete() {
  engine::Task<bool> asking = confirmDelete();
  // The wrapper drops the bool, as nobody waits for it here. It takes the task as a parameter,
  // which lives in the coroutine's frame; a capture would go with the temporary lambda.
  engine::spawn(
      [](engine::Task<bool> task) -> engine::Task<void> { co_await std::move(task); }(std::move(asking)),
      alive_, "job tile delete");
}

void JobTile::openMenu(const GdkEvent* event) {
  // Kept in a member because the popup calls return while the menu is still open. Opening it again
  // replaces the previous menu.
  menu_ = std::make_unique<Gtk::Menu>();
  auto* remove = Gtk::make_managed<Gtk::MenuItem>(texts_->jobsDetailDeleteCampaign());
  // The dialog waits for the next idle moment, after the menu has dealt with its own activation.
  // track_obj cancels the call if the tile is destroyed before that.
  remove->signal_activate().connect(
      [this] { Glib::signal_idle().connect_once(sigc::track_obj([this] { requestDelete(); }, *this)); });
  widgets::setAutomationId(*remove, "job.tile.delete");
  menu_->append(*remove);
  menu_->attach_to_widget(*target_);
  menu_->show_all();
  if (event) {
    menu_->popup_at_pointer(event);
  } else {
    // Opened from the keyboard there is no pointer position to use, so the menu's top left corner
    // goes to the target's bottom left.
    menu_->popup_at_widget(target_, Gdk::GRAVITY_SOUTH_WEST, Gdk::GRAVITY_NORTH_WEST, nullptr);
  }
}

bool JobTile::onKey(GdkEventKey* event) {
  // Only Shift is tested, so F10 alone passes through, while further modifiers held with Shift+F10
  // make no difference.
  const bool menuKey =
      event->keyval == GDK_KEY_Menu || (event->keyval == GDK_KEY_F10 && (event->state & GDK_SHIFT_MASK));
  if (menuKey) {
    openMenu(nullptr);
    return true;
  }
  if (event->keyval == GDK_KEY_Delete) {
    requestDelete();
    return true;
  }
  // Keys not used here go on to the other handlers, so Enter can still open the tile.
  return false;
}

}  // namespace velmora::actions
