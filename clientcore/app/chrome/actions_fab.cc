/*
 * Draws a floating button that opens a sheet of quick actions and runs the one chosen. The free
 * functions work out the entries, the rows and the sheet's rectangle from plain values; the nested
 * sheet turns them into widgets and closes its dialog with the chosen kind as an integer. The
 * button's coroutine waits for that integer, resets the open state and only then starts the
 * action. Sheet and button point at each other, so the sheet checks an alive token before it
 * touches the button, and the button closes an open sheet when it is destroyed.
 */
#include "clientcore/app/chrome/actions_fab.h"

#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include <algorithm>
#include <exception>

#include "clientcore/core/adaptive/window_size_class.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/placement_box.h"
#include "clientcore/core/widgets/widget_css.h"
#include "engine/async/spawn.h"
#include "engine/router/view/gtk_dialog.h"

namespace velmora::widgets {
namespace {

// The side margin keeps the sheet off the left and right edges; the edge margin serves the top and
// bottom and is also the gap between a rail button and its sheet.
constexpr int kSideMargin = 16;
constexpr int kEdgeMargin = 12;
constexpr int kMaxSheetWidth = 400;

// An empty function offers everything; calling it unchecked would throw std::bad_function_call.
bool offered(const QuickServiceAvailable& isAvailable, std::string_view service) {
  return !isAvailable || isAvailable(service);
}

// The two new-item kinds fall to the default and take the ordinary text colour; the tone is used
// for enabled rows only.
ThemeColor toneOf(QuickActionKind kind) {
  switch (kind) {
    case QuickActionKind::newCallTask:
      return ThemeColor::tone(AppIconTone::amber);
    case QuickActionKind::chatWithAi:
    case QuickActionKind::askAi:
    case QuickActionKind::talkToAi:
      return ThemeColor::tone(AppIconTone::violet);
    case QuickActionKind::startRecording:
      return ThemeColor::tone(AppIconTone::rose);
    default:
      return ThemeColor::role(&theme::AppColors::textPrimary);
  }
}

}  // namespace

std::string_view quickActionId(QuickActionKind kind) {
  switch (kind) {
    case QuickActionKind::newActionItem:
      return "quick-actions.new-action-item";
    case QuickActionKind::newEvent:
      return "quick-actions.new-event";
    case QuickActionKind::newCallTask:
      return "quick-actions.new-call-task";
    case QuickActionKind::chatWithAi:
      return "quick-actions.chat-with-ai";
    case QuickActionKind::askAi:
      return "quick-actions.ask-ai";
    case QuickActionKind::talkToAi:
      return "quick-actions.talk-to-ai";
    case QuickActionKind::startRecording:
      return "quick-actions.start-recording";
  }
  // Reached only by a value outside the enum, for example a bad integer cast to it.
  return "quick-actions";
}

// The order of the pushes is the order on screen, and group 0 has to come before group 1 as a
// block, since a divider is drawn at each change of group. Unbound and with everything offered,
// this gives six entries with the groups 0, 0, 0, 1, 1, 1 and so a single divider before the chat
// entry.
std::vector<QuickActionEntry> quickActionEntries(const AppLocalizations& t, bool conversationBound,
                                                 const QuickServiceAvailable& isAvailable) {
  std::vector<QuickActionEntry> entries = {
      {QuickActionKind::newActionItem, Glyph::checkSquare, t.actionItemNewAction(), 0},
      {QuickActionKind::newEvent, Glyph::calendarPlus, t.dashboardCalendarEventDetailSheetNewEvent(), 0},
  };
  if (offered(isAvailable, "job_call"))
    entries.push_back({QuickActionKind::newCallTask, Glyph::phoneOutgoing, t.actionsFabNewCampaign(), 0});
  if (conversationBound) {
    entries.push_back(
        {QuickActionKind::askAi, Glyph::chatsCircle, t.dashboardConversationdetailscreenAskAi(), 1});
  } else if (offered(isAvailable, "ai_text")) {
    entries.push_back({QuickActionKind::chatWithAi, Glyph::chatsCircle, t.actionsFabChatWithAi(), 1});
  }
  if (offered(isAvailable, "ai_live"))
    entries.push_back({QuickActionKind::talkToAi, Glyph::waveform, t.actionsFabAiTalk(), 1});
  if (offered(isAvailable, "recording"))
    entries.push_back({QuickActionKind::startRecording, Glyph::record, t.actionsFabRecording(), 1});
  return entries;
}

// Walks the opening entries, so an entry found only in `current` is dropped and the rows never
// move under the pointer. If recording was there at opening and is gone now, its row keeps its old
// label and place with enabled false. The divider compares opening groups, so it stays put as
// well.
std::vector<QuickSheetRow> quickSheetRows(const std::vector<QuickActionEntry>& atOpening,
                                          const std::vector<QuickActionEntry>& current) {
  std::vector<QuickSheetRow> rows;
  for (std::size_t i = 0; i < atOpening.size(); ++i) {
    const QuickActionEntry& opening = atOpening[i];
    auto now = std::find_if(current.begin(), current.end(),
                            [&](const QuickActionEntry& e) { return e.kind == opening.kind; });
    rows.push_back({now != current.end() ? *now : opening, now != current.end(),
                    i > 0 && atOpening[i - 1].group != opening.group});
  }
  return rows;
}

// Example over the button: a 1000 by 700 window without insets and a 56-px button at 928, 628. The
// usable span is 16 to 984 and the bottom is min(684, 688) = 684, so the width is min(968, 400) =
// 400, x is 984 - 400 = 584 and maxHeight is 684 - 12 = 672. A natural height of 300 puts y at
// 384, which lines the sheet's bottom up with the button's.
QuickSheetRect quickSheetRect(const QuickSheetGeometry& g, int naturalHeight) {
  const int right = g.width - g.insetRight - kSideMargin;
  const int left = g.insetLeft + kSideMargin;
  const int top = g.insetTop + kEdgeMargin;
  const int anchorRight = g.anchorX + g.anchorWidth;
  const int anchorBottom = g.anchorY + g.anchorHeight;
  const int windowBottom = g.height - g.insetBottom - kEdgeMargin;
  const int bottom = std::min(anchorBottom, windowBottom);
  QuickSheetRect r;
  if (g.beside) {
    // Example in a left-hand rail: a button from 8 to 64 with the right limit at 984 leaves 984 -
    // 64 - 12 = 908, cut to 400, and x becomes 76. Right to left, the room is measured from the
    // button towards the left margin instead.
    const int room = g.rightToLeft ? g.anchorX - kEdgeMargin - left : right - anchorRight - kEdgeMargin;
    r.width = std::clamp(room, 0, kMaxSheetWidth);
    r.maxHeight = std::max(0, windowBottom - top);
    r.x = g.rightToLeft ? g.anchorX - kEdgeMargin - r.width : anchorRight + kEdgeMargin;
  } else {
    r.width = std::max(0, right - left);
    if (!g.compact) r.width = std::min(r.width, kMaxSheetWidth);
    r.maxHeight = std::max(0, bottom - top);
    if (g.compact) {
      r.x = left;
    } else {
      r.x = g.rightToLeft ? g.anchorX : anchorRight - r.width;
    }
  }
  // In a window narrower than the sheet the upper bound could fall below `left`, and std::clamp is
  // undefined when its bounds are reversed; the inner max rules that out.
  r.x = std::clamp(r.x, left, std::max(left, right - r.width));
  const int height = std::clamp(naturalHeight, 0, r.maxHeight);
  r.y = std::max(top, bottom - height);
  return r;
}

// The sheet: a barrier over the window and the panel of rows placed at the button.
class ActionsFab::Sheet : public Gtk::EventBox {
 public:
  // The entries are captured once here, and later rebuilds are compared with them. rebuild() and
  // the palette callback both end in restyle(), which does nothing until the colours are known, so
  // either may come first.
  Sheet(ActionsFab& fab, engine::DialogHandle handle)
      : fab_(fab), fabAlive_(fab.alive_.weak()), handle_(handle), opening_(fab.entriesNow()) {
    set_visible_window(true);
    // Keeps the event box's own window below its children; above them it would take the presses
    // meant for the rows.
    set_above_child(false);
    add_events(Gdk::BUTTON_PRESS_MASK);
    add(box_);
    panel_.set_orientation(Gtk::ORIENTATION_VERTICAL);
    panel_.set_spacing(0);
    panel_.set_border_width(8);
    setAutomationId(panel_, "quick-actions-sheet");
    markDialog(panel_, fab.texts_->uiActionsMenu());
    box_.add(panel_);
    box_.setPlacer([this](const Gtk::Allocation& area, Gtk::Widget& child) { return place(area, child); });
    palette_ = followPalette(*this, [this](const theme::AppColors& colors, theme::Brightness brightness) {
      const double barrier = brightness == theme::Brightness::dark ? 0.40 : 0.18;
      setWidgetCss(*this, "background-color: " + theme::Argb{0xFF000000u}.withOpacity(barrier).css() + ";");
      std::string shadow;
      if (!colors.elevationShadows.empty()) {
        const theme::BoxShadow& s = colors.elevationShadows.front();
        shadow = "box-shadow: 0 " + std::to_string(static_cast<int>(s.dy)) + "px " +
                 std::to_string(static_cast<int>(s.blur)) + "px " + s.color.css() + ";";
      }
      setWidgetCss(panel_, "background-color: " + colors.surface.css() +
                               "; border-radius: 28px; border: 1px solid " + colors.hairline.css() + ";" +
                               shadow);
      // Only the address is kept, because restyle() needs the colours again when rows are rebuilt
      // between two palette changes.
      colors_ = &colors;
      brightness_ = brightness;
      restyle();
    });
    rebuild();
    show_all();
  }

  ~Sheet() override {
    // The token is tested first, since the button may already be gone. The comparison keeps an old
    // sheet that is destroyed late from wiping the pointer to a newer one.
    if (fabAlive_.alive() && fab_.sheet_ == this) fab_.sheet_ = nullptr;
  }

  void refresh() { rebuild(); }

 protected:
  bool on_button_press_event(GdkEventButton* event) override {
    // A press beside the panel closes the sheet without an action.
    const Gtk::Allocation a = panel_.get_allocation();
    const Gtk::Allocation mine = get_allocation();
    const int x = static_cast<int>(event->x) + mine.get_x();
    const int y = static_cast<int>(event->y) + mine.get_y();
    // The right and bottom edges are exclusive: a panel at x 584 with width 400 covers 584 to 983.
    if (x < a.get_x() || y < a.get_y() || x >= a.get_x() + a.get_width() || y >= a.get_y() + a.get_height()) {
      handle_.close();
      return true;
    }
    return Gtk::EventBox::on_button_press_event(event);
  }
  // Tab, Shift+Tab and the arrow keys go from row to row in the sheet's order, round at the ends; the
  // greyed rows are passed over.
  bool on_key_press_event(GdkEventKey* event) override {
    int step = 0;
    const bool shift = (event->state & GDK_SHIFT_MASK) != 0;
    if (event->keyval == GDK_KEY_Down || (event->keyval == GDK_KEY_Tab && !shift)) step = 1;
    // GDK commonly reports Shift+Tab as ISO_Left_Tab rather than as Tab with the shift bit, so
    // both forms are accepted.
    if (event->keyval == GDK_KEY_Up || event->keyval == GDK_KEY_ISO_Left_Tab ||
        (event->keyval == GDK_KEY_Tab && shift))
      step = -1;
    if (step == 0 || rows_.empty()) return Gtk::EventBox::on_key_press_event(event);
    const int count = static_cast<int>(rows_.size());
    int at = -1;
    for (int i = 0; i < count; ++i) {
      if (rows_[static_cast<std::size_t>(i)].target->is_focus()) at = i;
    }
    for (int n = 1; n <= count; ++n) {
      // With no row focused, a forward step starts from -1 and a backward one from 0: for six rows
      // these give (-1 + 1 + 12) % 6 = 0 and (0 - 1 + 12) % 6 = 5. Adding twice the count keeps
      // the left side from going negative, where % would give a negative index. At n == count the
      // search is back at its start, so it ends even if no row is enabled.
      const int next = ((at < 0 ? (step > 0 ? -1 : 0) : at) + step * n + count * 2) % count;
      Row& row = rows_[static_cast<std::size_t>(next)];
      if (row.enabled) {
        row.target->grab_focus();
        break;
      }
    }
    // Handled even when no row could take the focus, so GTK's own key navigation does not carry it
    // out of the sheet.
    return true;
  }

  // Focus is taken on mapping, not in the constructor, because the sheet has no window to hold the
  // focus before it is placed in one.
  void on_map() override {
    Gtk::EventBox::on_map();
    if (!fabAlive_.alive()) return;
    for (Row& row : rows_) {
      if (row.enabled) {
        row.target->grab_focus();
        break;
      }
    }
  }

 private:
  // The widgets are managed by their containers; a Row only points at them and is valid until the
  // next rebuild().
  struct Row {
    TapTarget* target = nullptr;
    Gtk::Box* tile = nullptr;
    Gtk::Image* icon = nullptr;
    Gtk::Label* label = nullptr;
    ThemeColor color = ThemeColor::role(&theme::AppColors::textPrimary);
    bool enabled = true;
  };

  // Works in two passes because the height depends on the width: the first call is made for its
  // width alone, the child is then measured at that width, and the second call yields the y for
  // the measured height.
  Gdk::Rectangle place(const Gtk::Allocation& area, Gtk::Widget& child) {
    if (!fabAlive_.alive()) return Gdk::Rectangle(area.get_x(), area.get_y(), 0, 0);
    QuickSheetGeometry g;
    g.width = area.get_width();
    g.height = area.get_height();
    int ax = 0, ay = 0;
    if (fab_.button_.get_realized() && get_realized() &&
        fab_.button_.translate_coordinates(*this, 0, 0, ax, ay)) {
      g.anchorX = ax;
      g.anchorY = ay;
    } else {
      // Until both widgets are realized the coordinates cannot be translated, so the button is
      // assumed in the bottom right corner: 928, 628 in a 1000 by 700 area, 56 being its requested
      // size.
      g.anchorX = g.width - kSideMargin - 56;
      g.anchorY = g.height - kSideMargin - 56;
    }
    g.anchorWidth = fab_.button_.get_allocated_width();
    g.anchorHeight = fab_.button_.get_allocated_height();
    g.beside = fab_.options_.opensBeside;
    g.compact = adaptive::isCompact(fab_);
    g.rightToLeft = get_direction() == Gtk::TEXT_DIR_RTL;
    int minimumWidth = 0, naturalWidth = 0;
    child.get_preferred_width(minimumWidth, naturalWidth);
    QuickSheetRect r = quickSheetRect(g, 0);
    r.width = std::max(r.width, minimumWidth);
    int minimum = 0, natural = 0;
    child.get_preferred_height_for_width(r.width, minimum, natural);
    r = quickSheetRect(g, std::max(minimum, natural));
    // The second call overwrote the width, so the child's minimum has to be applied again.
    r.width = std::max(r.width, minimumWidth);
    // The natural height is capped at maxHeight, but never below the child's minimum, which GTK
    // expects an allocation to respect.
    const int height = std::min(std::max(minimum, natural), std::max(r.maxHeight, minimum));
    return Gdk::Rectangle(area.get_x() + r.x, area.get_y() + r.y, r.width, height);
  }

  // Builds every row anew from the opening entries and what is offered now. rows_ holds bare
  // pointers to the panel's widgets, so the two are emptied together.
  void rebuild() {
    if (!fabAlive_.alive()) return;
    widgets::clear(panel_);
    rows_.clear();
    for (const QuickSheetRow& sheetRow : quickSheetRows(opening_, fab_.entriesNow())) {
      if (sheetRow.dividerBefore) {
        auto* divider = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
        divider->set_margin_top(4);
        divider->set_margin_bottom(4);
        panel_.pack_start(*divider, Gtk::PACK_SHRINK);
      }
      Row row;
      row.enabled = sheetRow.enabled;
      row.color = toneOf(sheetRow.entry.kind);
      row.target = Gtk::make_managed<TapTarget>();
      theme::setCssClass(*row.target, theme::css::kAccessibleAction);
      row.target->setRole(TapTarget::Role::button);
      row.target->setReportsEnabled(true);
      row.target->set_size_request(-1, 56);
      setAutomationId(*row.target, std::string(quickActionId(sheetRow.entry.kind)));
      setAccessibleName(*row.target, sheetRow.entry.label);
      auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
      line->set_border_width(8);
      line->set_halign(Gtk::ALIGN_FILL);
      line->set_hexpand(true);
      row.tile = Gtk::make_managed<Gtk::Box>();
      row.tile->set_size_request(40, 40);
      row.icon = makeGlyph(sheetRow.entry.icon, 22);
      row.icon->set_halign(Gtk::ALIGN_CENTER);
      row.icon->set_valign(Gtk::ALIGN_CENTER);
      row.icon->set_size_request(40, 40);
      row.tile->pack_start(*row.icon, Gtk::PACK_SHRINK);
      row.tile->set_valign(Gtk::ALIGN_CENTER);
      row.label = Gtk::make_managed<Gtk::Label>(sheetRow.entry.label);
      row.label->set_xalign(0);
      row.label->set_halign(Gtk::ALIGN_START);
      row.label->set_hexpand(true);
      row.label->set_ellipsize(Pango::ELLIPSIZE_END);
      theme::applyTextRole(*row.label, theme::TextRole::titleMedium);
      line->pack_start(*row.tile, Gtk::PACK_SHRINK);
      line->pack_start(*row.label, Gtk::PACK_EXPAND_WIDGET);
      row.target->add(*line);
      const QuickActionKind kind = sheetRow.entry.kind;
      // The row only reports its kind: newEvent closes the dialog with 1, and open() casts that
      // back and runs the action once the sheet is done. The handle and the kind are captured by
      // value, so the handler does not depend on this loop's variables.
      row.target->setOnTap([handle = handle_, kind] { handle.close(static_cast<int>(kind)); });
      row.target->setEnabled(sheetRow.enabled);
      panel_.pack_start(*row.target, Gtk::PACK_SHRINK);
      rows_.push_back(row);
    }
    // New rows carry no colours yet, and the box places the panel again because the rows may now
    // need a different size.
    restyle();
    panel_.show_all();
    box_.replace();
  }

  // A disabled row uses the disabled colour for its glyph, label and tile alike, the tile at 14 %
  // opacity; its own tone returns if the service is offered again.
  void restyle() {
    if (!colors_) return;
    for (Row& row : rows_) {
      const theme::Argb color =
          row.enabled ? row.color.resolve(*colors_, brightness_) : colors_->textDisabled;
      setWidgetCss(*row.icon, "color: " + color.css() + ";");
      setWidgetCss(*row.tile,
                   "background-color: " + color.withOpacity(0.14).css() + "; border-radius: 12px;");
      setWidgetCss(*row.label,
                   "color: " + (row.enabled ? colors_->textPrimary : colors_->textDisabled).css() + ";");
    }
  }

  // To be used only after fabAlive_ has been checked, since the dialog layer can keep the sheet
  // longer than the button exists.
  ActionsFab& fab_;
  engine::AliveToken::Weak fabAlive_;
  engine::DialogHandle handle_;
  std::vector<QuickActionEntry> opening_;
  PlacementBox box_;
  Gtk::Box panel_;
  std::vector<Row> rows_;
  const theme::AppColors* colors_ = nullptr;
  theme::Brightness brightness_ = theme::Brightness::light;
  // Declared last, so it is destroyed before the widgets and colours its callback uses.
  engine::Subscription palette_;
};

ActionsFab::ActionsFab(std::shared_ptr<const AppLocalizations> texts, engine::Router& router,
                       ActionsFabOptions options)
    : texts_(std::move(texts)), router_(router), options_(std::move(options)) {
  set_halign(Gtk::ALIGN_END);
  set_valign(Gtk::ALIGN_END);
  button_.set_size_request(56, 56);
  Gtk::Image* glyph = makeGlyph(Glyph::lightning, 24);
  glyph->set_halign(Gtk::ALIGN_CENTER);
  glyph->set_valign(Gtk::ALIGN_CENTER);
  button_.add(*glyph);
  button_.setRole(TapTarget::Role::button);
  button_.setExpanded(false);
  button_.set_tooltip_text(texts_->uiActionsMenu());
  theme::setCssClass(button_, "app-quick-actions-fab");
  setAutomationId(button_, "quick-actions.fab");
  setAccessibleName(button_, texts_->uiActionsMenu());
  button_.setOnTap([this] { toggle(); });
  pack_start(button_, Gtk::PACK_SHRINK);
  // Flat: a shadow would be cut to the button's square by the layer it floats in.
  palette_ = followPalette(button_, [this](const theme::AppColors& colors, theme::Brightness) {
    setWidgetCss(button_, "background-image: none; background-color: " + colors.tint.css() +
                              "; color: " + colors.onTint.css() +
                              "; border: none; border-radius: 28px; -gtk-outline-radius: 28px;");
  });
}

// The sheet refers back to this button, so it must not stay open. The body runs before any member
// is destroyed, so the token and the router reference are still valid here.
ActionsFab::~ActionsFab() {
  if (dialogId_) router_.rootNavigator().close(*dialogId_);
}

// Computed afresh on each call, so the result reflects availability at that moment; nothing is
// cached between openings.
std::vector<QuickActionEntry> ActionsFab::entriesNow() const {
  return quickActionEntries(*texts_, options_.callSid.has_value(), options_.isAvailable);
}

// dialogId_ is what marks the sheet as open. The coroutine is spawned with alive_, as it uses
// members after its wait.
void ActionsFab::toggle() {
  if (dialogId_) {
    collapse();
    return;
  }
  engine::spawn(open(), alive_, "ActionsFab.open");
}

// Leaves dialogId_ set: open() is still waiting for this dialog and clears the state when the wait
// ends.
void ActionsFab::collapse() {
  if (dialogId_) router_.rootNavigator().close(*dialogId_);
}

// With no sheet open there is nothing to update, since the next opening computes its entries
// itself.
void ActionsFab::availabilityChanged() {
  if (sheet_) sheet_->refresh();
}

engine::Task<void> ActionsFab::open() {
  auto weak = alive_.weak();
  auto factory = engine::gtkDialog(texts_->uiActionsMenu(),
                                   [this, weak](engine::DialogHandle handle) -> Gtk::Widget* {
                                     auto* sheet = Gtk::make_managed<Sheet>(*this, handle);
                                     if (weak.alive()) {
                                       sheet_ = sheet;
                                       dialogId_ = handle.id();
                                     }
                                     return sheet;
                                   },
                                   {.presentation = engine::DialogPresentation::kLayer});
  // Made transparent rather than hidden, so the button keeps its allocation, which the sheet is
  // placed against.
  button_.set_opacity(0);
  button_.setExpanded(true);
  engine::Task<std::optional<int>> shown = router_.rootNavigator().showDialog<int>(std::move(factory));
  const std::optional<int> chosen = co_await std::move(shown);
  // All open state is cleared before the action runs, so the collapse() at the start of run()
  // finds nothing to close. A dismissed sheet gives no value and stops after this reset.
  dialogId_.reset();
  sheet_ = nullptr;
  button_.set_opacity(1);
  button_.setExpanded(false);
  if (chosen) run(static_cast<QuickActionKind>(*chosen));
}

void ActionsFab::run(QuickActionKind kind) {
  // Matters when run() is called directly while a sheet is open; that sheet then closes without a
  // choice of its own.
  collapse();
  switch (kind) {
    case QuickActionKind::newActionItem:
    case QuickActionKind::newEvent:
      // Both item kinds share one coroutine, told apart by the flag: true for an action item,
      // false for an event.
      engine::spawn(createItem(kind == QuickActionKind::newActionItem), alive_, "ActionsFab.createItem");
      return;
    case QuickActionKind::newCallTask:
      router_.push(routes::jobCreate);
      return;
    case QuickActionKind::chatWithAi:
      router_.push(routes::chat);
      return;
    case QuickActionKind::askAi:
      if (options_.onAskAi) options_.onAskAi();
      return;
    case QuickActionKind::talkToAi:
      // Talk and recording go through the same busy flag, so one cannot be started while the other
      // is still starting.
      engine::spawn(startSession(StandaloneQuickAction::liveTalk), alive_, "ActionsFab.session");
      return;
    case QuickActionKind::startRecording:
      engine::spawn(startSession(StandaloneQuickAction::recording), alive_, "ActionsFab.session");
      return;
  }
}

engine::Task<void> ActionsFab::createItem(bool actionItem) {
  if (!options_.hooks.openItemSheet) co_return;
  engine::Task<std::optional<std::any>> sheet =
      options_.hooks.openItemSheet(actionItem, options_.callSid, options_.defaultActor);
  const std::optional<std::any> result = co_await std::move(sheet);
  // Covers a dismissed sheet (no optional) and an optional that holds an empty std::any; the type
  // test below needs a real value.
  if (!result || !result->has_value()) co_return;
  // The type decides the meaning: a bool true is a plain save, a bool false counts as nothing
  // saved, and any other type is taken as the saved item itself.
  const bool plainSaved = result->type() == typeid(bool);
  if (plainSaved && !std::any_cast<bool>(*result)) co_return;
  // A plain "saved" refreshes the lists everywhere; a saved item bound to a conversation goes to that
  // conversation instead of the global lists.
  if ((plainSaved || !options_.callSid) && options_.hooks.refreshActionLists)
    options_.hooks.refreshActionLists();
  // The owner gets an empty optional for a plain save and the record otherwise, whether or not the
  // lists were refreshed.
  if (options_.onItemCreated) options_.onItemCreated(plainSaved ? std::nullopt : result);
}

engine::Task<void> ActionsFab::startSession(StandaloneQuickAction action) {
  // A second start is dropped silently, not queued.
  if (sessionBusy_) co_return;
  sessionBusy_ = true;
  // The exception is carried out of the handler so that the busy flag goes down on success and
  // failure alike before it is thrown on to the spawned task. A flag left up would block every
  // later session from this button.
  std::exception_ptr failure;
  try {
    engine::Task<void> started = startStandaloneQuickAction(router_, options_.hooks.sessions, action);
    co_await std::move(started);
  } catch (...) {
    failure = std::current_exception();
  }
  sessionBusy_ = false;
  if (failure) std::rethrow_exception(failure);
}

}  // namespace velmora::widgets
