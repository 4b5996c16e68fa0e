/*
 * Lets the user type a query, pick one of the matching destinations and go there. A tap on the
 * header's search button spawns search(), which shows the page as a dialog and waits for its text
 * result: the path of the tapped row, or the empty text from the back button. The page rebuilds
 * its whole result list at each change of the field, and the arrow keys move the focus between the
 * field and those rows. dialogId_ ties the two halves together, since it marks the dialog as open
 * and lets the button's destructor close it.
 */
#include "clientcore/core/views/app_destination_search.h"

#include <gtkmm/adjustment.h>
#include <gtkmm/bin.h>
#include <gtkmm/image.h>

#include <algorithm>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_shortcuts.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/page_frame.h"
#include "clientcore/core/widgets/widget_css.h"
#include "engine/async/spawn.h"
#include "engine/router/view/gtk_dialog.h"

namespace velmora::widgets {
namespace {

// Shared by the search bar, the results and the header's button, so that their edges line up: with
// 16 of margin on both sides, each is at most 720 wide.
constexpr int kMaxContentWidth = 752;

}  // namespace

DestinationSearchPage::DestinationSearchPage(std::shared_ptr<const AppLocalizations> texts,
                                             engine::DialogHandle handle)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), texts_(std::move(texts)), handle_(handle) {
  theme::setCssClass(*this, theme::css::kPageBackground);
  setAutomationId(*this, "build.search.page");
  markDialog(*this, texts_->navigationSearchHint());
  // The back button answers with the empty text, which search() treats like a dismissed dialog.
  back_ = Gtk::make_managed<AppBackButton>(
      *texts_, AppBackButtonOptions{.onPressed = [handle] { handle.close(std::string()); },
                                    .hideUnderTitleBar = true});
  setAutomationId(*back_, "build.search.back");
  back_->set_valign(Gtk::ALIGN_CENTER);

  // The field in a stadium: the magnifier, the borderless entry and, with a query, the clear button.
  Gtk::Image* magnifier = makeGlyph(Glyph::magnifyingGlass, 20);
  theme::setCssClass(*magnifier, theme::css::kTextSecondary);
  magnifier->set_valign(Gtk::ALIGN_CENTER);
  magnifier->set_margin_start(16);
  field_.set_placeholder_text(texts_->navigationSearchHint());
  field_.set_hexpand(true);
  field_.set_valign(Gtk::ALIGN_CENTER);
  field_.set_has_frame(false);
  field_.set_activates_default(false);
  field_.set_input_hints(Gtk::INPUT_HINT_NO_SPELLCHECK);
  theme::setCssClass(field_, theme::css::kSearchField);
  theme::applyTextRole(field_, theme::TextRole::bodyLarge);
  setAutomationId(field_, "build.search.field");
  setAccessibleName(field_, texts_->navigationSearchHint());
  clear_.set_image(*makeGlyph(Glyph::close, 24));
  clear_.set_relief(Gtk::RELIEF_NONE);
  clear_.set_valign(Gtk::ALIGN_CENTER);
  clear_.set_margin_end(4);
  clear_.set_tooltip_text(texts_->commonClear());
  setAccessibleName(clear_, texts_->commonClear());
  setAutomationId(clear_, "build.search.clear");
  theme::setCssClass(clear_, theme::css::kIconButton);
  theme::setCssClass(clear_, theme::css::kTextSecondary);
  // Without this, the show_all() at the end of the constructor would bring back the button that
  // update() has just hidden for the empty field.
  clear_.set_no_show_all(true);
  clear_.signal_clicked().connect([this] {
    // Emptying the field emits its changed signal, so update() rebuilds the results and hides this
    // button. The focus then has to move to the field, as the button that held it is gone.
    field_.set_text("");
    field_.grab_focus();
  });
  theme::setCssClass(pill_, theme::css::kSearchBar);
  pill_.pack_start(*magnifier, Gtk::PACK_SHRINK);
  pill_.pack_start(field_, Gtk::PACK_EXPAND_WIDGET);
  pill_.pack_start(clear_, Gtk::PACK_SHRINK);
  // The stadium takes the accent outline while the field has the focus.
  palette_ = followPalette(pill_, [this](const theme::AppColors&, theme::Brightness) { stylePill(); });
  // has_focus() already has its new value when GTK emits the focus events, so stylePill() can read
  // it. Returning false lets the entry handle the event as well, which it needs for its cursor.
  field_.signal_focus_in_event().connect([this](GdkEventFocus*) {
    stylePill();
    return false;
  });
  field_.signal_focus_out_event().connect([this](GdkEventFocus*) {
    stylePill();
    return false;
  });

  bar_.set_margin_start(16);
  bar_.set_margin_end(16);
  bar_.set_margin_top(12);
  bar_.set_margin_bottom(12);
  bar_.pack_start(*back_, Gtk::PACK_SHRINK);
  bar_.pack_start(pill_, Gtk::PACK_EXPAND_WIDGET);
  pack_start(*Gtk::make_managed<ConstrainedContent>(bar_, kMaxContentWidth), Gtk::PACK_SHRINK);
  scroll_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll_.set_can_focus(false);
  scroll_.set_vexpand(true);
  results_.set_margin_start(16);
  results_.set_margin_end(16);
  results_.set_margin_top(4);
  results_.set_margin_bottom(24);
  scroll_.add(*Gtk::make_managed<ConstrainedContent>(results_, kMaxContentWidth));
  pack_start(scroll_, Gtk::PACK_EXPAND_WIDGET);
  field_.signal_changed().connect([this] { update(); });
  // The focus is taken when the page is mapped, because in the constructor it is not yet inside a
  // window that could give the field the focus.
  signal_map().connect([this] { field_.grab_focus(); });
  // The first call fills the page for the empty query, before any change of the field.
  update();
  show_all();
}

// Colours and focus are read afresh here, so a palette change and a focus change can share it.
// With the focus, the inset shadow adds 1px inside the 1px border, giving a 2px outline without
// changing the size of the field.
void DestinationSearchPage::stylePill() {
  const theme::AppColors colors = theme::AppTheme::colorsOf(pill_);
  const bool focused = field_.has_focus();
  setWidgetCss(pill_, "background-color: " + colors.fillSubtle.css() + "; border: 1px solid " +
                          (focused ? colors.tint : colors.hairline).css() +
                          "; border-radius: 999px; box-shadow: " +
                          (focused ? "inset 0 0 0 1px " + colors.tint.css() : std::string("none")) + ";");
}

void DestinationSearchPage::update() {
  const std::string typed = field_.get_text();
  // The text is tested untrimmed, so a query of blanks alone can still be cleared.
  clear_.set_visible(!typed.empty());
  // rows_ and noResults_ point at children of results_, so they are reset together with the
  // clearing; a pointer left over would lead the arrow keys to a destroyed row.
  rows_.clear();
  widgets::clear(results_);
  noResults_ = nullptr;
  shown_ = matchAppDestinations(*texts_, typed);
  if (shown_.empty()) {
    // The query as typed, only without the blanks around it.
    noResults_ = Gtk::make_managed<Gtk::Label>(texts_->navigationSearchNoResults(utils::trimmedCopy(typed)));
    noResults_->set_xalign(0);
    noResults_->set_line_wrap(true);
    noResults_->set_margin_start(16);
    noResults_->set_margin_end(16);
    noResults_->set_margin_top(16);
    noResults_->set_margin_bottom(16);
    theme::applyTextRole(*noResults_, theme::TextRole::bodyMedium);
    theme::setCssClass(*noResults_, theme::css::kTextSecondary);
    // Announces the message to assistive technology, as the focus stays in the field while the
    // results change.
    markLiveRegion(*noResults_);
    results_.pack_start(*noResults_, Gtk::PACK_SHRINK);
    results_.show_all();
    // rows_ is still empty here, so the arrow keys keep their default behaviour while nothing
    // matches.
    return;
  }
  std::vector<Gtk::Widget*> tiles;
  for (const AppDestination& row : shown_) {
    // The tap handler holds its own copies of the handle and the path, so it depends neither on
    // shown_, which the next keystroke replaces, nor on the loop's variable.
    auto* tile = Gtk::make_managed<AppListTile>(
        *texts_, AppListTileOptions{
                     .title = row.label,
                     .subtitle = row.location,
                     .chevron = true,
                     .onTap = [handle = handle_, path = row.path] { handle.close(path); },
                 });
    setAutomationId(tile->target(), "build.search.result." + row.path);
    // A row reached from the keyboard (Tab or the arrows) scrolls into view.
    tile->target().signal_focus_in_event().connect([this, tile](GdkEventFocus*) {
      reveal(*tile);
      return false;
    });
    // rows_ keeps the tiles in display order for the arrow keys, while `tiles` holds the same ones
    // as plain widgets for the card.
    rows_.push_back(tile);
    tiles.push_back(tile);
  }
  // One card of every row; the card goes with its rows at the next keystroke.
  results_.pack_start(*Gtk::make_managed<AppGroupedCard>(tiles, kDividerIndentPlain), Gtk::PACK_SHRINK);
  results_.show_all();
}

// Scrolls just far enough to show the whole row, and not at all when it is already in view. With a
// page of 400 scrolled to 100, a row from 480 to 536 ends below 500 and moves the value to 136; a
// row starting at 60 moves it to 60.
void DestinationSearchPage::reveal(Gtk::Widget& row) {
  Gtk::Widget* content = scroll_.get_child();
  // The scrolled window puts a viewport around a child that cannot scroll by itself. Measuring
  // against the viewport's child gives a position that does not shift with the scrolling, as the
  // adjustment's values require.
  if (auto* viewport = dynamic_cast<Gtk::Bin*>(content)) content = viewport->get_child();
  int x = 0;
  int y = 0;
  // The translation fails while the widgets are not realized, and the scroll position is then left
  // alone.
  if (!content || !row.translate_coordinates(*content, 0, 0, x, y)) return;
  Glib::RefPtr<Gtk::Adjustment> v = scroll_.get_vadjustment();
  const double bottom = y + row.get_allocated_height();
  if (y < v->get_value()) {
    v->set_value(y);
  } else if (bottom > v->get_value() + v->get_page_size()) {
    v->set_value(bottom - v->get_page_size());
  }
}

// Handles only Up and Down, and only while there are rows; other keys go on to the base class.
bool DestinationSearchPage::on_key_press_event(GdkEventKey* event) {
  if (event->keyval != GDK_KEY_Down && event->keyval != GDK_KEY_Up)
    return Gtk::Box::on_key_press_event(event);
  if (rows_.empty()) return Gtk::Box::on_key_press_event(event);
  // Stays -1 when no row has the focus, as while typing in the field, so that Down leads to row 0.
  int at = -1;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i]->target().is_focus()) at = static_cast<int>(i);
  }
  Gtk::Widget* next = nullptr;
  if (event->keyval == GDK_KEY_Down) {
    // Stops at the end: with three rows, Down on row 2 gives min(3, 2) and stays on row 2.
    next = &rows_[static_cast<std::size_t>(std::min(at + 1, static_cast<int>(rows_.size()) - 1))]->target();
  } else if (at <= 0) {
    // Up from the first row, or from outside the rows, returns to the field.
    next = &field_;
  } else {
    next = &rows_[static_cast<std::size_t>(at - 1)]->target();
  }
  next->grab_focus();
  // The key counts as handled even when the focus did not move, so GTK does not also use it to
  // move the focus elsewhere.
  return true;
}

AppDestinationSearch::AppDestinationSearch(std::shared_ptr<const AppLocalizations> texts,
                                           engine::Router& router)
    : texts_(std::move(texts)), router_(router) {
  set_hexpand(true);
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  line->set_border_width(12);
  line->set_margin_start(6);
  Gtk::Image* glyph = makeGlyph(Glyph::magnifyingGlass, 20);
  theme::setCssClass(*glyph, theme::css::kTextSecondary);
  auto* hint = Gtk::make_managed<Gtk::Label>(texts_->navigationSearchHint());
  hint->set_xalign(0);
  hint->set_ellipsize(Pango::ELLIPSIZE_END);
  hint->set_lines(1);
  theme::applyTextRole(*hint, theme::TextRole::bodyLarge);
  theme::setCssClass(*hint, theme::css::kTextSecondary);
  line->pack_start(*glyph, Gtk::PACK_SHRINK);
  line->pack_start(*hint, Gtk::PACK_EXPAND_WIDGET);
  target_.add(*line);
  target_.setRole(TapTarget::Role::button);
  theme::setCssClass(target_, theme::css::kSearchBar);
  theme::setCssClass(target_, "app-destination-search");
  setAutomationId(target_, "build.search");
  setAccessibleName(target_, texts_->navigationSearchHint());
  target_.set_tooltip_text(withShortcutHint(texts_->navigationSearchHint(), kFindDestinationShortcut));
  target_.setOnTap([this] { open(); });
  // A stadium on the header's glass.
  palette_ = followPalette(target_, [this](const theme::AppColors& colors, theme::Brightness) {
    setWidgetCss(target_, "background-color: " + colors.fillSubtle.css() + "; border: 1px solid " +
                              colors.hairline.css() + "; border-radius: 999px; -gtk-outline-radius: 999px;");
  });
  // Inside the page column's width, as the cards under it are: the column is at most 752 wide and its cards
  // 16 in from its edges.
  target_.set_margin_start(16);
  target_.set_margin_end(16);
  set_margin_top(8);
  pack_start(*Gtk::make_managed<ConstrainedContent>(target_, kMaxContentWidth), Gtk::PACK_EXPAND_WIDGET);
}

AppDestinationSearch::~AppDestinationSearch() {
  // dialogId_ is set only while the dialog is open, so this closes the search page together with
  // the button that opened it.
  if (dialogId_) router_.rootNavigator().close(*dialogId_);
}

void AppDestinationSearch::open() {
  // A further tap or call while the dialog is open does nothing, so there is one search page per
  // button.
  if (dialogId_) return;
  engine::spawn(search(), alive_, "AppDestinationSearch.search");
}

engine::Task<void> AppDestinationSearch::search() {
  auto weak = alive_.weak();
  engine::Task<std::optional<std::string>> shown = router_.rootNavigator().showDialog<std::string>(
      destinationSearchDialog(texts_, [this, weak](std::uint64_t id) {
        // The id arrives through a callback that holds a plain `this`, so the weak reference is
        // tested before the member is touched.
        if (weak.alive()) dialogId_ = id;
      }));
  const std::optional<std::string> path = co_await std::move(shown);
  // Cleared before navigating, so that the button can open the search again and its destructor
  // does not close a dialog that has already ended.
  dialogId_.reset();
  // No value means the dialog was dismissed without an answer, and the empty text means the back
  // button; neither navigates.
  if (!path || path->empty()) co_return;
  openAppDestination(router_, *path);
}

// `opened` may be empty. It is given the dialog's id before the page is built, so the opener can
// already close the dialog by that id when the page appears.
std::shared_ptr<const engine::DialogFactory> destinationSearchDialog(
    std::shared_ptr<const AppLocalizations> texts, std::function<void(std::uint64_t)> opened) {
  std::string title = texts->navigationSearchHint();
  return engine::gtkDialog(std::move(title),
                           [texts, opened = std::move(opened)](engine::DialogHandle handle) -> Gtk::Widget* {
                             if (opened) opened(handle.id());
                             return Gtk::make_managed<DestinationSearchPage>(texts, handle);
                           },
                           {.presentation = engine::DialogPresentation::kLayer});
}

}  // namespace velmora::widgets
