/*
 * Builds the bar once in the constructor and connects it to the callbacks in `binding_`, each of
 * which may be empty and is tested before its call. Edits go out through the entry's change signal
 * to setFullTextQuery; state comes back through the listener into render, which updates the count
 * and the Clear button but not the entry. Escape and the close button both end in collapse, the
 * Clear button in clearAll.
 */
#include "clientcore/core/widgets/search/search_bar_widget.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/window.h>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/glyph.h"

namespace velmora::widgets {

SearchBarWidget::SearchBarWidget(std::shared_ptr<const AppLocalizations> texts, SearchType searchType,
                                 SearchBarBinding binding, std::function<void()> onClose)
    : texts_(std::move(texts)), binding_(std::move(binding)), onClose_(std::move(onClose)) {
  set_visible_window(false);
  add_events(Gdk::BUTTON_PRESS_MASK);
  theme::setCssClass(*this, theme::css::kSearchBar);

  Gtk::Image* magnifier = makeGlyph(Glyph::magnifyingGlass, 20);
  theme::setCssClass(*magnifier, theme::css::kTextSecondary);
  magnifier->set_valign(Gtk::ALIGN_CENTER);
  row_.pack_start(*magnifier, Gtk::PACK_SHRINK);

  const std::string hint = searchType == SearchType::conversations
                               ? texts_->searchBarWidgetSearchConversations()
                               : texts_->searchBarWidgetSearchActions();
  entry_.set_placeholder_text(hint);
  entry_.set_hexpand(true);
  entry_.set_valign(Gtk::ALIGN_CENTER);
  entry_.set_activates_default(false);
  theme::setCssClass(entry_, theme::css::kSearchField);
  theme::applyTextRole(entry_, theme::TextRole::bodyLarge);
  setAccessibleName(entry_, hint);
  // The text starts as the query the search still holds; only the user's edits are fed back.
  if (binding_.read) entry_.set_text(binding_.read().query);
  // Connected after the set_text above, so filling in the initial query sends nothing back.
  // `clearing_` gives the same silence to the set_text in clearAll.
  entry_.signal_changed().connect([this] {
    if (!clearing_ && binding_.setFullTextQuery) binding_.setFullTextQuery(entry_.get_text());
  });
  // The `false` at the end connects this ahead of the entry's own key handling, so Escape is seen
  // first; returning false hands other keys on to the entry.
  entry_.signal_key_press_event().connect(
      [this](GdkEventKey* event) {
        if (event->keyval != GDK_KEY_Escape) return false;
        collapse();
        return true;
      },
      false);
  row_.pack_start(entry_, Gtk::PACK_EXPAND_WIDGET);

  theme::setCssClass(count_, theme::css::kSearchFilterCount);
  theme::setCssClass(count_, theme::kTabularClass);
  count_.set_valign(Gtk::ALIGN_CENTER);
  // Keeps row_.show_all() below from revealing the label, which leaves its visibility to render.
  count_.set_no_show_all(true);
  row_.pack_start(count_, Gtk::PACK_SHRINK);

  clear_.set_label(texts_->searchBarWidgetClear());
  clear_.set_relief(Gtk::RELIEF_NONE);
  clear_.set_valign(Gtk::ALIGN_CENTER);
  clear_.set_no_show_all(true);
  theme::setCssClass(clear_, theme::css::kSearchClear);
  clear_.signal_clicked().connect([this] { clearAll(); });
  row_.pack_start(clear_, Gtk::PACK_SHRINK);

  close_.set_image(*makeGlyph(Glyph::close, 20));
  close_.set_always_show_image(true);
  close_.set_relief(Gtk::RELIEF_NONE);
  close_.set_tooltip_text(texts_->commonClose());
  close_.set_valign(Gtk::ALIGN_CENTER);
  setAccessibleName(close_, texts_->commonClose());
  setAutomationId(close_, "search.close");
  theme::setCssClass(close_, theme::css::kIconButton);
  close_.signal_clicked().connect([this] { collapse(); });
  row_.pack_start(close_, Gtk::PACK_SHRINK);

  add(row_);
  row_.show_all();
  // Disconnects itself on the first map, so hiding and showing the bar later does not pull the
  // focus back. Position -1 puts the cursor at the end and drops the selection that grab_focus
  // makes.
  focusOnMap_ = entry_.signal_map().connect([this] {
    focusOnMap_.disconnect();
    entry_.grab_focus();
    entry_.set_position(-1);
  });
  if (binding_.read) render(binding_.read());
  if (binding_.listen) state_ = binding_.listen([this](const SearchBarState& state) { render(state); });
}

SearchBarWidget::~SearchBarWidget() { state_.reset(); }

void SearchBarWidget::render(const SearchBarState& state) {
  const bool filters = state.activeFilterCount > 0;
  count_.set_text(
      filters ? texts_->searchBarWidgetActiveFilterCount(static_cast<std::int64_t>(state.activeFilterCount))
              : std::string());
  count_.set_visible(filters);
  clear_.set_visible(!state.query.empty() || filters);
}

void SearchBarWidget::clearAll() {
  clearing_ = true;
  entry_.set_text("");
  clearing_ = false;
  // Read before clearSearch and written back after it, so the bar stays as open as it was whatever
  // clearSearch does to the flag. Without a reader it counts as open.
  const bool expanded = binding_.read ? binding_.read().expanded : true;
  if (binding_.clearSearch) binding_.clearSearch();
  if (binding_.setExpanded) binding_.setExpanded(expanded);
  entry_.grab_focus();
}

void SearchBarWidget::collapse() {
  if (binding_.setExpanded) binding_.setExpanded(false);
  // The focus leaves first: the host may remove the bar in its close action.
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel()); window && entry_.is_focus())
    window->unset_focus();
  if (onClose_) {
    // Calling a local copy keeps the function alive if it destroys this widget, and `onClose_`
    // with it. No member may be touched after the call.
    auto close = onClose_;
    close();
  }
}

bool SearchBarWidget::on_button_press_event(GdkEventButton* event) {
  if (event->button != 1) return false;
  entry_.grab_focus();
  entry_.set_position(-1);
  return true;
}

}  // namespace velmora::widgets
