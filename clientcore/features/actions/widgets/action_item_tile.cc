/*
 * Draws one item of the action lists as a row and turns clicks, keys and drags on it into calls to
 * the callbacks in its options. The constructor lays out the content first, then wraps it in a tap
 * target and, in selection mode, makes that target a drag source. The tile does not change its
 * item or its selection itself: it shows the state it was built with and leaves the reaction to
 * its owner. Callbacks from the buttons, the check box and the menu are put off to an idle call,
 * since the owner may replace the tile in response.
 */
#include "clientcore/features/actions/widgets/action_item_tile.h"

#include <glibmm/main.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/menuitem.h>

#include "clientcore/core/i18n/calendar_days.h"
#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/models/actions/outcome_format.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/state/outside_text.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/widget_css.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "clientcore/features/actions/widgets/drag_image.h"

namespace velmora::actions {

namespace css = theme::css;
using theme::TextRole;
using widgets::Glyph;

namespace {

// One detail: a 16 px glyph and one line of small text.
Gtk::Widget* detail(Glyph glyph, const std::string& text, std::string_view colour = css::kTextSecondary,
                    std::string_view iconColour = css::kTextTertiary) {
  auto* run = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  Gtk::Image* icon = widgets::makeGlyph(glyph, 16);
  theme::setCssClass(*icon, iconColour);
  // The glyph only decorates the text beside it, so a screen reader should not announce it
  // separately.
  widgets::hideFromAssistiveTechnology(*icon);
  run->pack_start(*icon, Gtk::PACK_SHRINK);
  Gtk::Label* label = widgets::makeDomainLabel(text, TextRole::bodySmall, colour, {.maxLines = 1});
  label->set_line_wrap(false);
  run->pack_start(*label, Gtk::PACK_SHRINK);
  return run;
}

}  // namespace

// Picks the shortest wording that is still clear, and gives an empty string when there is no due
// date. Days are counted from now to the due date, so 0 is today, 1 tomorrow and -3 three days
// ago. From -7 on, or when isOverdue() says no for a past day, a date is shown instead.
std::string ActionItemTile::dueDateText(const AppLocalizations& texts, const ActionResponse& item,
                                        std::chrono::system_clock::time_point now) {
  const std::optional<ActionTime> due = item.dueDateDateTime();
  if (!due) return "";
  const std::int32_t days = i18n::localDaysBetween(now, *due);
  if (days == 0) return texts.commonToday();
  if (days == 1) return texts.commonTomorrow();
  if (item.isOverdue(now) && -days < 7) return texts.actionItemDueDaysAgo(-days);
  const std::string tag = i18n::localeTagOf(widgets::formatScopeOf(texts));
  // The year is added only when it differs from the current local one: on 2 January 2025 an item
  // due 20 December 2024 is 13 days past and shows its year.
  if (i18n::localFields(*due).year == i18n::localFields(now).year) return i18n::formatShortDate(*due, tag);
  return i18n::formatShortDateWithYear(*due, tag);
}

ActionItemTile::ActionItemTile(std::shared_ptr<const AppLocalizations> texts, ActionResponse item,
                               ActionItemTileOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      texts_(std::move(texts)),
      item_(std::move(item)),
      options_(std::move(options)) {
  buildRow();
  setUpTarget();
  if (options_.isSelectMode) setUpDrag();
  pack_start(target_, Gtk::PACK_SHRINK);
  show_all();
  // This has to follow show_all(), which would make the row visible again. While dragging, an
  // unselected row disappears, whereas selected ones stay in place, faded by setUpDrag().
  if (options_.isSelectMode && options_.isDragging && !options_.isSelected) hide();
}

// The leading control, the title (struck through once done) and the line of details.
void ActionItemTile::buildRow() {
  // showCompleted makes the row look done even if the item itself does not say so. leading() uses
  // the same test, so the strike-through and the check mark agree.
  const bool completed = item_.isCompleted() || options_.showCompleted;
  row_.set_margin_start(4);
  row_.set_margin_end(16);
  row_.set_margin_top(4);
  row_.set_margin_bottom(4);
  row_.set_size_request(-1, 56);
  row_.pack_start(*leading(), Gtk::PACK_SHRINK);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  column->set_valign(Gtk::ALIGN_CENTER);
  column->set_margin_top(8);
  column->set_margin_bottom(8);
  Gtk::Label* title =
      widgets::makeDomainLabel(outsideDisplayText(item_.title), TextRole::titleSmall,
                               completed ? css::kTextTertiary : css::kTextPrimary, {.maxLines = 2});
  if (completed) {
    Pango::AttrList attributes;
    Pango::Attribute strike = Pango::Attribute::create_attr_strikethrough(true);
    attributes.insert(strike);
    title->set_attributes(attributes);
  }
  column->pack_start(*title, Gtk::PACK_SHRINK);
  // details() returns null when there is nothing to tell, and the title then stands alone without
  // an empty line beneath it.
  if (Gtk::Widget* more = details()) column->pack_start(*more, Gtk::PACK_SHRINK);
  row_.pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
}

// The row's tap target: its highlight, role, tap, name, context menu and keys.
void ActionItemTile::setUpTarget() {
  target_.add(row_);
  theme::setCssClass(target_, css::kRoundedTapTarget);
  // Being selected counts only in selection mode, while an active row is highlighted in either
  // mode. The colour is set through followPalette() so that it is computed again from the colours
  // handed to the callback.
  const bool highlighted = options_.isActive || (options_.isSelectMode && options_.isSelected);
  if (highlighted) {
    palette_ = widgets::followPalette(target_, [this](const theme::AppColors& colors, theme::Brightness) {
      widgets::setWidgetCss(target_, "background-color: " + colors.tintWash.css() + ";");
    });
  }
  target_.setRole(options_.isSelectMode ? widgets::TapTarget::Role::toggleButton
                                        : widgets::TapTarget::Role::button);
  if (options_.isSelectMode) target_.setToggled(options_.isSelected);
  if (options_.isActive) target_.setSelectedState(true);
  // In selection mode a tap never opens the item, even when no toggle callback was given.
  target_.setOnTap([this] {
    if (options_.isSelectMode) {
      if (options_.onSelectToggle) options_.onSelectToggle();
    } else if (options_.onTap) {
      options_.onTap();
    }
  });
  widgets::setAccessibleName(target_, item_.title);
  widgets::setAutomationId(target_, "actions.item." + item_.id);
  target_.signal_button_press_event().connect(
      [this](GdkEventButton* event) {
        // GTK also sends separate double and triple press events for quick clicks; testing the
        // type lets only plain presses of the secondary button open the menu.
        if (event->type != GDK_BUTTON_PRESS || event->button != 3) return false;
        openMenu(reinterpret_cast<const GdkEvent*>(event));
        return true;
      },
      false);
  target_.signal_key_press_event().connect([this](GdkEventKey* event) { return onKey(event); }, false);
}

// In selection mode any row may be dragged; a selected row carries the selection with it.
void ActionItemTile::setUpDrag() {
  // TARGET_SAME_APP keeps the rows from being dropped on other applications.
  std::vector<Gtk::TargetEntry> targets{Gtk::TargetEntry(kActionItemDragTarget, Gtk::TARGET_SAME_APP)};
  target_.drag_source_set(targets, Gdk::BUTTON1_MASK, Gdk::ACTION_MOVE);
  target_.signal_button_press_event().connect(
      [this](GdkEventButton* event) {
        // Only notes where the row was grabbed, for the drag image later. Returning false lets the
        // press go on to the tap and drag handling.
        if (event->button == 1) grab_ = {event->x, event->y};
        return false;
      },
      false);
  target_.signal_drag_begin().connect([this](const Glib::RefPtr<Gdk::DragContext>& drag) {
    // The image shows how many items go: the selection for a selected row, the row alone otherwise.
    const DragImage image =
        drawDragImage(target_, *texts_, options_.isSelected ? std::max(1, options_.selectedCount) : 1,
                      grab_.first, grab_.second);
    gtk_drag_set_icon_surface(drag->gobj(), image.surface->cobj());
    if (options_.onDragStarted) options_.onDragStarted(drag);
  });
  // Only the grabbed row's id travels, even when the image stands for a whole selection, so the
  // drop side has to find the other items itself.
  target_.signal_drag_data_get().connect([this](const Glib::RefPtr<Gdk::DragContext>&,
                                                Gtk::SelectionData& data, guint,
                                                guint) { data.set(kActionItemDragTarget, item_.id); });
  target_.signal_drag_end().connect([this](const Glib::RefPtr<Gdk::DragContext>&) {
    if (options_.onDragEnded) options_.onDragEnded();
  });
  if (options_.isDragging) set_opacity(0.1);
}

ActionItemTile::~ActionItemTile() = default;

// Three forms share the same 48 px width, so titles line up: a check box in selection mode, a done
// button for an action, and a plain glyph for other items.
Gtk::Widget* ActionItemTile::leading() {
  const AppLocalizations& t = *texts_;
  if (options_.isSelectMode) {
    auto* check = Gtk::make_managed<Gtk::CheckButton>();
    // Set before the toggled handler is connected, so showing the initial state does not call
    // onSelectToggle.
    check->set_active(options_.isSelected);
    check->set_size_request(48, 48);
    check->set_halign(Gtk::ALIGN_CENTER);
    check->set_valign(Gtk::ALIGN_CENTER);
    // The row itself takes the keyboard focus and acts as the toggle; a focusable check box would
    // add a second stop for the same thing.
    check->set_can_focus(false);
    widgets::setAccessibleName(*check, item_.title);
    check->signal_toggled().connect([this] {
      if (options_.onSelectToggle)
        Glib::signal_idle().connect_once([toggle = options_.onSelectToggle] { toggle(); });
    });
    return check;
  }
  if (item_.isAction()) {
    const bool done = item_.isCompleted() || options_.showCompleted;
    auto* button = Gtk::make_managed<Gtk::Button>();
    theme::setCssClass(*button, css::kIconButton);
    Gtk::Image* icon = widgets::makeGlyph(done ? Glyph::checkCircle : Glyph::circle, 24);
    theme::setCssClass(*icon, done ? css::kSuccessText : css::kTextTertiary);
    button->set_image(*icon);
    button->set_relief(Gtk::RELIEF_NONE);
    button->set_size_request(48, 48);
    button->set_valign(Gtk::ALIGN_CENTER);
    const std::string tip = done ? t.actionItemMarkNotDone() : t.calendarActionMarkDone();
    button->set_tooltip_text(tip);
    widgets::setAccessibleName(*button, tip);
    widgets::setAutomationId(*button, "actions.item.status." + item_.id);
    button->signal_clicked().connect([this] {
      if (options_.onStatusToggle)
        Glib::signal_idle().connect_once([toggle = options_.onStatusToggle] { toggle(); });
    });
    return button;
  }
  auto* box = Gtk::make_managed<Gtk::Box>();
  box->set_size_request(48, 48);
  Gtk::Image* icon = widgets::makeGlyph(item_.isJob() ? Glyph::phoneOutgoing : Glyph::calendarBlank, 24);
  theme::setCssClass(*icon, css::kTextSecondary);
  widgets::hideFromAssistiveTechnology(*icon);
  box->set_center_widget(*icon);
  return box;
}

Gtk::Widget* ActionItemTile::details() {
  const AppLocalizations& t = *texts_;
  auto* runs = Gtk::make_managed<widgets::WrapBox>(12, 4);
  int count = 0;
  const i18n::FormatScope scope = widgets::formatScopeOf(t);
  // An absent event time counts as 0 and is left out, and so is a negative one. This test also
  // guards the dereference of eventDateTime() in the next line.
  if (!item_.isAction() && item_.eventTime.value_or(0) > 0) {
    runs->append(*detail(Glyph::clock, formatOutcomeWhen(scope, *item_.eventDateTime())));
    ++count;
  }
  if (item_.isAction() && item_.dueDate) {
    const std::string due = dueDateText(t, item_);
    // Overdue is tested first, so it wins over due today. A completed item due today falls through
    // to the neutral colours.
    if (item_.isOverdue()) {
      runs->append(*detail(Glyph::warning, due, css::kDangerText, css::kDangerText));
    } else if (item_.isDueToday() && !item_.isCompleted()) {
      runs->append(*detail(Glyph::calendarBlank, due, css::kWarningText, css::kWarningText));
    } else {
      runs->append(*detail(Glyph::calendarBlank, due));
    }
    ++count;
  }
  if (options_.showCategory && !item_.category.empty()) {
    runs->append(*detail(Glyph::tag, categoryDisplayName(item_.category, t)));
    ++count;
  }
  // Both branches dereference item_.actor, so they depend on isPersonalActor() answering true for
  // an item without an actor.
  if (options_.showContact && !isPersonalActor(item_.actor)) {
    if (options_.contactMeta) {
      // The contact's avatar and name, following the contacts cache.
      runs->append(*options_.contactMeta(*item_.actor));
    } else {
      std::string actor = outsideDisplayText(*item_.actor);
      // A number a saved contact has reads as that contact's name.
      if (options_.contactName) {
        const ContactInfo info = getContactInfo(actor, options_.contactName);
        if (info.isContact && !info.displayName.empty()) actor = outsideDisplayText(info.displayName);
      }
      // The test runs on the text as it now stands: a number replaced by a contact's name is shown
      // as that name, while an unknown number is formatted to read left to right.
      runs->append(*detail(
          Glyph::user, looksLikePhoneNumber(actor) ? PhoneNumberService::formatForDisplayLtr(actor) : actor));
    }
    ++count;
  }
  if (!item_.isAction() && item_.isRecurring) {
    runs->append(*detail(Glyph::repeat, item_.recurrenceDisplay && !item_.recurrenceDisplay->empty()
                                            ? *item_.recurrenceDisplay
                                            : t.dashboardActionItemTileRepeats()));
    ++count;
  }
  return count ? runs : nullptr;
}

// The menu is held in a member because it must outlive this call while it is on screen; opening it
// again replaces the previous one. It holds only the entries whose callbacks were given. A null
// event means that it was opened from the keyboard.
void ActionItemTile::openMenu(const GdkEvent* event) {
  const AppLocalizations& t = *texts_;
  menu_ = std::make_unique<Gtk::Menu>();
  if (options_.onMoveToCategory) {
    auto* move = Gtk::make_managed<Gtk::MenuItem>(t.actionsMoveToCategoryTooltip());
    move->signal_activate().connect(
        [this] { Glib::signal_idle().connect_once([m = options_.onMoveToCategory] { m(); }); });
    menu_->append(*move);
  }
  if (options_.onDelete) {
    auto* remove = Gtk::make_managed<Gtk::MenuItem>(t.commonDelete());
    remove->signal_activate().connect(
        [this] { Glib::signal_idle().connect_once([d = options_.onDelete] { d(); }); });
    menu_->append(*remove);
  }
  // With neither callback set there would be an empty popup, so nothing is shown.
  if (menu_->get_children().empty()) return;
  menu_->attach_to_widget(target_);
  menu_->show_all();
  if (event) {
    menu_->popup_at_pointer(event);
  } else {
    // Without a pointer position the menu hangs below the row, its top left corner at the row's
    // bottom left.
    menu_->popup_at_widget(&target_, Gdk::GRAVITY_SOUTH_WEST, Gdk::GRAVITY_NORTH_WEST, nullptr);
  }
}

bool ActionItemTile::onKey(GdkEventKey* event) {
  const bool menuKey =
      event->keyval == GDK_KEY_Menu || (event->keyval == GDK_KEY_F10 && (event->state & GDK_SHIFT_MASK));
  if (menuKey) {
    openMenu(nullptr);
    return true;
  }
  if (event->keyval == GDK_KEY_Delete && options_.onDelete) {
    options_.onDelete();
    return true;
  }
  // Keys not used here go on to the tap target's own handling. That includes Delete when no
  // onDelete was given.
  return false;
}

}  // namespace velmora::actions
