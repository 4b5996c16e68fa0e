/*
 * Builds a navigation bar as one glass panel that stacks a clipped tools tray, a stretch band and
 * rows of tabs, with a handle laid over its top edge. The tray's state lives in two springs, open_
 * (0 to 1) and stretch_ (pixels); drags, taps, Escape and tab changes move them, and applyOpen()
 * turns their values into widget sizes. The tools come from the controller's list for the current
 * tab, or from held_ while a previous tab's tray closes. Tabs have to exist before geometry is
 * applied, because count() reads tabs_.
 */
#include "clientcore/app/chrome/bottom_bar.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/separator.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "clientcore/core/i18n/locale.h"
#include "clientcore/core/i18n/number_format_helpers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/design_tokens.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_capsule_tabs.h"
#include "clientcore/core/widgets/clear_children.h"

namespace velmora::widgets {
namespace {

constexpr int kHandleStrip = 8;

// One spring for every bar: settles in 350 ms without overshoot.
const CriticalSpring& traySpring() {
  // Built on the first call and then shared, so open_ and stretch_ move by the same spring.
  static const CriticalSpring spring = CriticalSpring::withResponse(0.35);
  return spring;
}

}  // namespace

// --- The bar
// ------------------------------------------------------------------------------------------------

BottomBar::BottomBar(const AppLocalizations& texts, std::vector<GlassTabItem> items, int currentIndex,
                     std::function<void(int index)> onTap, std::shared_ptr<TrayController> controller,
                     BottomBarGeometry geometry, std::function<void(double open)> toolsOpen)
    : texts_(texts),
      items_(std::move(items)),
      onTap_(std::move(onTap)),
      controller_(std::move(controller)),
      geometry_(std::move(geometry)),
      toolsOpen_(std::move(toolsOpen)),
      current_(currentIndex),
      showToolsText_(texts.bottomBarToolsShow()),
      hideToolsText_(texts.bottomBarToolsHide()),
      open_(*this, traySpring(), [this](double) { onOpen(0); }),
      stretch_(*this, traySpring(), [this](double) { onStretch(0); }),
      indicatorMotion_(*this, Curve::easeOutCubic, [this](double t) { placeIndicator(t); }),
      presence_(*this, Curve::easeOutCubic, [this](double) { updateHandle(); }) {
  setAutomationId(*this, "nav.bottom_bar");
  // Without a window of its own the event box still receives input but paints no background around
  // the panel.
  set_visible_window(false);
  set_valign(Gtk::ALIGN_END);
  set_hexpand(true);

  theme::setCssClass(column_, theme::css::kBottomBar);
  column_.set_margin_start(4);
  column_.set_margin_end(4);
  panel_.add(column_);
  add(overlay_);
  overlay_.add(panel_);

  // The tray: its scroll view inside the clip that shows only the open part.
  trayClip_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_EXTERNAL);
  trayClip_.set_shadow_type(Gtk::SHADOW_NONE);
  // Keeps the show_all() at the end of the constructor from revealing a closed tray; applyOpen()
  // alone shows and hides the clip.
  trayClip_.set_no_show_all(true);
  trayScroll_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  trayScroll_.set_shadow_type(Gtk::SHADOW_NONE);
  // measureTray() reads the tray's natural height, so the scroll view has to pass on the height of
  // its tools instead of reporting a small default.
  trayScroll_.set_propagate_natural_height(true);
  trayBox_.set_margin_top(8);
  tools_.set_margin_start(8);
  tools_.set_margin_end(8);
  tools_.set_margin_top(2);
  trayScroll_.add(tools_);
  trayBox_.pack_start(trayScroll_, Gtk::PACK_SHRINK);
  // The clip's EXTERNAL policy lets it be shorter than its child without a scrollbar. With NEVER
  // the child's full height would force the clip open.
  trayClip_.add(trayBox_);
  theme::setCssClass(trayClip_, theme::css::kBottomBarTray);
  column_.pack_start(trayClip_, Gtk::PACK_SHRINK);
  column_.pack_start(stretchBand_, Gtk::PACK_SHRINK);

  // The tab rows over the selection pill.
  indicator_ = Gtk::make_managed<Gtk::Box>();
  theme::setCssClass(*indicator_, theme::css::kBottomBarIndicator);
  setAutomationId(*indicator_, "nav.indicator");
  hideFromAssistiveTechnology(*indicator_);
  // Added before the tabs because a Gtk::Fixed draws its children in the order they were added,
  // which leaves icons and labels on top of the pill.
  rows_.put(*indicator_, 0, 0);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    auto* target = Gtk::make_managed<TapTarget>();
    theme::setCssClass(*target, theme::css::kBottomBarTab);
    target->setRole(TapTarget::Role::button);
    // A tap only reports the index. The selection changes when the owner calls setCurrentIndex().
    target->setOnTap([this, i] {
      if (onTap_) onTap_(static_cast<int>(i));
    });
    setAccessibleName(*target, items_[i].label);
    if (!items_[i].id.empty()) setAutomationId(*target, items_[i].id);
    // The tooltip carries the whole label, which the ellipsized text below may cut short.
    target->set_tooltip_text(items_[i].label);
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 3);
    content->set_valign(Gtk::ALIGN_CENTER);
    content->pack_start(*makeGlyph(items_[i].icon, 24), Gtk::PACK_SHRINK);
    auto* label = Gtk::make_managed<Gtk::Label>(items_[i].label);
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    label->set_lines(1);
    label->set_single_line_mode(true);
    content->pack_start(*label, Gtk::PACK_SHRINK);
    target->add(*content);
    rows_.put(*target, 0, 0);
    // Same order as items_, so an index means the same tab in both lists.
    tabs_.push_back(target);
  }
  rows_.set_margin_top(8);
  rows_.set_margin_bottom(4);
  rows_.set_halign(Gtk::ALIGN_CENTER);
  column_.pack_start(rows_, Gtk::PACK_SHRINK);

  // The handle over the bar's top 8 px.
  handle_ = Gtk::make_managed<TapTarget>();
  handle_->setRole(TapTarget::Role::button);
  handle_->setOnTap([this] { toggle(); });
  setAutomationId(*handle_, "bottomBar.tools");
  theme::setCssClass(*handle_, theme::css::kBottomBarHandle);
  handle_->set_valign(Gtk::ALIGN_START);
  handle_->set_halign(Gtk::ALIGN_CENTER);
  // 16 px high, twice the strip, so that the target is easier to hit than the 5 px grabber drawn
  // in it.
  handle_->set_size_request(96, kHandleStrip + 8);
  theme::setCssClass(grabber_, theme::css::kBottomBarGrabber);
  grabber_.set_size_request(36, 5);
  grabber_.set_halign(Gtk::ALIGN_CENTER);
  grabber_.set_valign(Gtk::ALIGN_START);
  theme::setCssClass(chip_, theme::css::kBottomBarFilterChip);
  setAutomationId(chip_, "bottomBar.filters");
  chip_.pack_start(*makeGlyph(Glyph::funnelSimple, 9), Gtk::PACK_SHRINK);
  chip_.pack_start(chipLabel_, Gtk::PACK_SHRINK);
  chip_.set_halign(Gtk::ALIGN_CENTER);
  chip_.set_valign(Gtk::ALIGN_START);
  handleStack_.add(grabber_, "grabber");
  handleStack_.add(chip_, "chip");
  handleStack_.set_transition_type(Gtk::STACK_TRANSITION_TYPE_CROSSFADE);
  handleStack_.set_transition_duration(150);
  handleStack_.set_homogeneous(false);
  handleStack_.set_margin_top(2);
  handleStack_.set_valign(Gtk::ALIGN_START);
  handle_->add(handleStack_);
  overlay_.add_overlay(*handle_);
  overlay_.set_overlay_pass_through(*handle_, false);

  // These three need tabs_ filled: the corner radius depends on the number of rows, and the pill
  // takes its place from the tab widths.
  applyGeometry();
  layoutTabs();
  moveIndicator(false);
  // A change in the controller replaces the tools first, then the handle's texts, then fades the
  // handle in or out if tools appeared or vanished.
  if (controller_) {
    controllerChanges_ = controller_->listen([this] {
      rebuildTools();
      refreshHandleTexts();
      updatePresence(true);
    });
  }
  wireGesture();
  show_all();
  // The clip shows itself only while the tray is open; what it holds is always laid out and measured.
  trayBox_.show_all();
  rebuildTools();
  // Recorded before updatePresence() runs, so that the first display sees no change and the handle
  // starts in its end state without a fade.
  hadTools_ = hasTools();
  presence_.set(hadTools_ ? 1 : 0);
  refreshHandleTexts();
  updatePresence(false);
  applyOpen();
}

BottomBar::~BottomBar() = default;

// The static empty list gives the returned reference something lasting to refer to when there is
// no controller.
const TrayActionList& BottomBar::currentActions() const {
  static const TrayActionList kNone;
  return controller_ ? controller_->actionsFor(current_) : kNone;
}

// The held list wins only while the tray is still partly open; at 0 the current tab's actions
// count again even if held_ has not been cleared yet.
const TrayActionList& BottomBar::shownActions() const {
  if (open_.value() > 0 && held_) return *held_;
  return currentActions();
}

void BottomBar::applyGeometry() {
  set_margin_start(static_cast<int>(std::lround(geometry_.leftInset)));
  set_margin_end(static_cast<int>(std::lround(geometry_.rightInset)));
  set_margin_bottom(static_cast<int>(std::lround(geometry_.bottomInset)));
  const double radius = geometry_.radius(count());
  panel_.setRadii(radius, radius);
}

// The height is stored first because measureTray() caps the tray by it. Measuring runs even when
// the geometry is equal, since the window may have changed in height only.
void BottomBar::setGeometry(const BottomBarGeometry& geometry, double windowHeight) {
  windowHeight_ = windowHeight;
  if (!(geometry == geometry_)) {
    geometry_ = geometry;
    applyGeometry();
    layoutTabs();
    moveIndicator(false);
  }
  measureTray();
}

// Places tabs row by row from the computed widths, using 64 for a tab without one. Right to left,
// positions are mirrored within the width of the first row: widths 80, 70 and 60 in one row give
// 210, so the tabs start at 130, 60 and 0.
void BottomBar::layoutTabs() {
  const int n = count();
  const int columns = std::max(1, geometry_.columns);
  const bool rtl = get_direction() == Gtk::TEXT_DIR_RTL;
  double rowWidth = 0;
  for (int i = 0; i < std::min(n, columns); ++i) {
    if (static_cast<std::size_t>(i) < geometry_.widths.size())
      rowWidth += geometry_.widths[static_cast<std::size_t>(i)];
  }
  double x = 0;
  for (int i = 0; i < n; ++i) {
    if (i % columns == 0) x = 0;
    const double w = static_cast<std::size_t>(i) < geometry_.widths.size()
                         ? geometry_.widths[static_cast<std::size_t>(i)]
                         : 64;
    // Integer division picks the row: with 2 columns, tab 3 lies in row 1, one tabHeight down.
    const double y = (i / columns) * geometry_.tabHeight;
    const double left = rtl ? rowWidth - x - w : x;
    // Rounded down so that a tab never requests more than its computed width.
    tabs_[static_cast<std::size_t>(i)]->set_size_request(static_cast<int>(std::floor(w)),
                                                         static_cast<int>(geometry_.tabHeight));
    rows_.move(*tabs_[static_cast<std::size_t>(i)], static_cast<int>(std::lround(left)), static_cast<int>(y));
    x += w;
  }
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    const bool selected = static_cast<int>(i) == current_;
    tabs_[i]->setSelectedState(selected);
    theme::setCssClass(*tabs_[i], "selected", selected);
  }
}

// Aims the pill at the current tab and starts from wherever it is now, so a second tab change in
// mid-slide does not make it jump.
void BottomBar::moveIndicator(bool animate) {
  const int n = count();
  if (n == 0) return;
  // An index outside the tabs is clamped for the pill, while layoutTabs() then marks no tab as
  // selected.
  const int c = std::clamp(current_, 0, n - 1);
  const int columns = std::max(1, geometry_.columns);
  const int row = c / columns;
  double offset = 0;
  // Sums the widths of the tabs before this one in its own row: with 2 columns and tab 3 that is
  // the width of tab 2 alone.
  for (int i = row * columns; i < c; ++i) {
    if (static_cast<std::size_t>(i) < geometry_.widths.size())
      offset += geometry_.widths[static_cast<std::size_t>(i)];
  }
  double rowWidth = 0;
  for (int i = row * columns; i < std::min(n, (row + 1) * columns); ++i) {
    if (static_cast<std::size_t>(i) < geometry_.widths.size())
      rowWidth += geometry_.widths[static_cast<std::size_t>(i)];
  }
  const double w = static_cast<std::size_t>(c) < geometry_.widths.size()
                       ? geometry_.widths[static_cast<std::size_t>(c)]
                       : 64;
  const bool rtl = get_direction() == Gtk::TEXT_DIR_RTL;
  Rect next{rtl ? rowWidth - offset - w : offset, row * geometry_.tabHeight, w, geometry_.tabHeight};
  // Where the pill is now: the start of a new run.
  const double t = indicatorMotion_.value();
  // Has to be computed before the end points and the motion are overwritten. Halfway through a
  // slide from x 0 to 100, at t 0.4, the new run starts at 40.
  indicatorFrom_ = Rect{indicatorFrom_.x + (indicatorTo_.x - indicatorFrom_.x) * t,
                        indicatorFrom_.y + (indicatorTo_.y - indicatorFrom_.y) * t,
                        indicatorFrom_.w + (indicatorTo_.w - indicatorFrom_.w) * t,
                        indicatorFrom_.h + (indicatorTo_.h - indicatorFrom_.h) * t};
  indicatorTo_ = next;
  if (!animate) indicatorFrom_ = next;
  indicatorMotion_.set(0);
  if (animate) {
    indicatorMotion_.run(1, theme::motionDuration(*this));
  } else {
    indicatorMotion_.set(1);
    // Places the pill directly, so its position does not depend on the motion reporting a change.
    placeIndicator(1);
  }
}

void BottomBar::placeIndicator(double t) {
  const Rect r{indicatorFrom_.x + (indicatorTo_.x - indicatorFrom_.x) * t,
               indicatorFrom_.y + (indicatorTo_.y - indicatorFrom_.y) * t,
               indicatorFrom_.w + (indicatorTo_.w - indicatorFrom_.w) * t,
               indicatorFrom_.h + (indicatorTo_.h - indicatorFrom_.h) * t};
  indicator_->set_size_request(static_cast<int>(std::floor(r.w)), static_cast<int>(r.h));
  rows_.move(*indicator_, static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)));
}

// Switches tabs. If the tray is open and the previous tab had tools, a copy of them is held and
// the tray springs shut; otherwise both springs go to 0 at once.
void BottomBar::setCurrentIndex(int index) {
  if (index == current_) return;
  const int previous = current_;
  current_ = index;
  const bool previousHadTools = controller_ && !controller_->actionsFor(previous).empty();
  if (open_.value() > 0 && previousHadTools) {
    // Set before settle(0), which keeps held_ because it drops the list only for a target above 0.
    held_ = controller_->actionsFor(previous);
    settle(0);
  } else {
    held_.reset();
    target_ = 0;
    open_.set(0);
    stretch_.set(0);
  }
  layoutTabs();
  moveIndicator(true);
  rebuildTools();
  refreshHandleTexts();
  updatePresence(true);
  applyOpen();
}

// Finds the full height of the tray for its present tools, limited by the window, and lays the
// tray out again if that height changed.
void BottomBar::measureTray() {
  const double bar = geometry_.height(count());
  // Until setGeometry() supplies a window height there is practically no cap; half of the int
  // range keeps the cast below within bounds.
  const double maxTray = windowHeight_ > 0
                             ? bottom_bar_tray::maxTrayHeight(windowHeight_, 0, geometry_.bottomInset, bar)
                             : std::numeric_limits<int>::max() / 2;
  trayScroll_.set_max_content_height(static_cast<int>(std::max(0.0, maxTray - 8)));
  // Drops the earlier fixed height, which would otherwise act as a minimum and keep the tray from
  // shrinking when tools go away.
  trayBox_.set_size_request(-1, -1);
  int minimum = 0;
  int natural = 0;
  trayBox_.get_preferred_height(minimum, natural);
  const double measured = natural + 8;  // with the tray's top padding
  if (measured != trayHeight_) {
    trayHeight_ = measured;
    applyOpen();
  } else {
    // Puts back the request cleared above. In the other branch applyOpen() does this.
    trayBox_.set_size_request(-1, static_cast<int>(trayHeight_ - 8));
  }
}

// Turns the spring values into sizes. With a tray of 200 px and open at 0.25, the clip becomes 50
// px high while the content keeps its full layout behind it.
void BottomBar::applyOpen() {
  const bool any = !shownActions().empty();
  const double open = any ? open_.value() : 0;
  const int visible = static_cast<int>(std::lround(open * trayHeight_));
  trayBox_.set_size_request(-1, static_cast<int>(std::max(0.0, trayHeight_ - 8)));
  if (visible > 0) {
    // Unbounded first, so that the two bounds never cross on the way.
    trayClip_.set_max_content_height(-1);
    trayClip_.set_min_content_height(visible);
    trayClip_.set_max_content_height(visible);
    trayClip_.set_size_request(-1, visible);
    trayClip_.show();
  } else {
    trayClip_.hide();
  }
  // Repeated on each frame so that the tray takes input again once it has closed, even if no
  // rebuild follows.
  trayBox_.set_sensitive(!(held_ && open_.value() > 0));
  // The band is an empty box between tray and tabs; its height is what makes the bar grow when
  // pulled too far.
  stretchBand_.set_size_request(-1, static_cast<int>(std::lround(stretch_.value())));
  updateHandle();
}

// Runs on changes of open_ and reads the value from the spring, not from its argument. The owner's
// callback comes last, after the sizes are up to date.
void BottomBar::onOpen(double) {
  applyOpen();
  if (open_.value() <= 0 && held_) {
    // Closed: the held tools give way to the current tab's.
    held_.reset();
    rebuildTools();
  }
  if (toolsOpen_) toolsOpen_(open_.value());
}

void BottomBar::onStretch(double) { applyOpen(); }

bool BottomBar::filterChipShown() const { return activeFilterCount() >= 1 && open_.value() < 0.5; }

void BottomBar::refreshHandleTexts() {
  const int filters = activeFilterCount();
  // shownFilters_ starts at -1, so the first call gets through even with no filters on.
  if (filters == shownFilters_) return;
  shownFilters_ = filters;
  filtersText_ = filters >= 1 ? texts_.bottomBarFiltersOn(filters) : std::string();
  chipLabel_.set_text(filtersText_);
  handle_->get_accessible()->set_description(filtersText_);
}

// Cheap enough for each frame of the spring: size, opacity and visibility are set directly, but
// role, name and expanded state only when they change.
void BottomBar::updateHandle() {
  const double t = presence_.value();
  const bool tools = hasTools();
  handleStack_.set_visible_child(filterChipShown() ? "chip" : "grabber");
  // Maps presence 0 to 1 onto a scale of 0.5 to 1, so the grabber grows from 18 to 36 px while the
  // handle fades in.
  const double scale = t / 2 + 0.5;
  grabber_.set_size_request(static_cast<int>(std::lround(36 * scale)), 5);
  handle_->set_opacity(t);
  handle_->set_visible(t > 0);
  handle_->setEnabled(tools);
  handle_->set_can_focus(tools);
  const bool expanded = !shownActions().empty() && open_.value() > 0;
  // Both optionals start empty and an empty optional differs from either bool, so the first call
  // sets everything.
  if (handleExpanded_ != expanded || handleOffered_ != tools) {
    handleExpanded_ = expanded;
    handle_->setExpanded(expanded);
    if (tools) {
      // Offered again after a tab without tools: a button once more.
      if (handleOffered_ == false) handle_->setRole(TapTarget::Role::button);
      setAccessibleName(*handle_, expanded ? hideToolsText_ : showToolsText_);
    } else {
      hideFromAssistiveTechnology(*handle_);
    }
    handleOffered_ = tools;
  }
}

void BottomBar::updatePresence(bool animate) {
  const bool tools = hasTools();
  if (tools != hadTools_) {
    hadTools_ = tools;
    if (animate) {
      presence_.run(tools ? 1 : 0, theme::motionDuration(*this));
    } else {
      presence_.set(tools ? 1 : 0);
    }
  }
  updateHandle();
}

// Answers by the target when there is one. A tray that is still closing counts as closed, and
// toggle() then opens it again.
bool BottomBar::isOpen() const { return (target_ ? *target_ : open_.value()) > 0; }

// Sends the tray to 0 or 1, with the velocity in tray heights per second. Opening drops held tools
// first, since an open tray has to offer the current tab's.
void BottomBar::settle(double target, double velocity) {
  target_ = target;
  if (target > 0 && held_) {
    held_.reset();
    rebuildTools();
  }
  const bool jump = theme::reducedMotion(*this);
  open_.run(target, velocity, jump);
  if (jump || stretch_.value() != 0) stretch_.run(0, 0, jump);
  applyOpen();
}

void BottomBar::toggle() { settle(isOpen() ? 0 : 1); }

void BottomBar::close() { settle(0); }

// Takes over from the springs at their present position. The extent is computed last because
// rebuildTools() may change trayHeight_.
void BottomBar::dragStart() {
  if (!hasTools()) return;
  open_.stop();
  stretch_.stop();
  target_.reset();
  if (held_) {
    held_.reset();
    rebuildTools();
  }
  dragging_ = true;
  dragExtent_ = bottom_bar_tray::extentFor(open_.value(), stretch_.value(), trayHeight_);
}

// Moving up gives a negative dy and so adds to the extent. With a tray of 200 px, 100 px pulled
// out and dy -20, the extent is 120 and open 0.6; beyond 200, open stays at 1 and the rest goes
// into the stretch.
void BottomBar::dragUpdate(double dy) {
  if (!dragging_) return;
  const double h = std::max(trayHeight_, 1.0);
  dragExtent_ -= dy;
  open_.set(std::clamp(dragExtent_ / h, 0.0, 1.0));
  stretch_.set(bottom_bar_tray::stretchFor(dragExtent_, trayHeight_));
}

void BottomBar::dragEnd(double downwardVelocity) {
  if (!dragging_) return;
  dragging_ = false;
  const double v = -downwardVelocity;
  // The spring counts in fractions of the tray, so pixels per second are divided by its height:
  // 400 px/s upward on a 200 px tray gives 2.
  settle(bottom_bar_tray::releaseTarget(open_.value(), v), v / std::max(trayHeight_, 1.0));
}

void BottomBar::dragCancel() {
  if (!dragging_) return;
  dragging_ = false;
  // dragStart() cleared the target, so a value here means that something else settled the tray
  // during the drag, and that decision stands.
  if (target_) return;
  settle(open_.value() >= 0.5 ? 1 : 0);
}

double BottomBar::barHeight() const {
  const double open = shownActions().empty() ? 0 : open_.value();
  return open * trayHeight_ + stretch_.value() + geometry_.height(count());
}

bool BottomBar::on_key_press_event(GdkEventKey* event) {
  if (event->keyval == GDK_KEY_Escape && isOpen()) {
    close();
    return true;
  }
  return Gtk::EventBox::on_key_press_event(event);
}

void BottomBar::wireGesture() {
  drag_ = Gtk::GestureDrag::create(*this);
  // The capture phase lets the bar see a press before its tabs and tools do. They still get their
  // taps, because the sequence is claimed only after 8 px of travel.
  drag_->set_propagation_phase(Gtk::PHASE_CAPTURE);
  drag_->signal_drag_begin().connect([this](double, double) {
    lastDragY_ = 0;
    lastDragTime_ = g_get_monotonic_time();
    dragVelocity_ = 0;
  });
  drag_->signal_drag_update().connect([this](double, double offsetY) {
    if (!hasTools()) return;
    if (!dragging_) {
      // A small movement is still a tap on a tab or a tool.
      if (std::abs(offsetY) < 8) return;
      drag_->set_state(Gtk::EVENT_SEQUENCE_CLAIMED);
      dragStart();
    }
    const gint64 now = g_get_monotonic_time();
    const double dt = static_cast<double>(now - lastDragTime_) / 1e6;
    // Speed in pixels per second between the last two events; 5 px in 10 ms gives 500. Events with
    // the same time stamp keep the earlier speed.
    if (dt > 0) dragVelocity_ = (offsetY - lastDragY_) / dt;
    dragUpdate(offsetY - lastDragY_);
    lastDragY_ = offsetY;
    lastDragTime_ = now;
  });
  drag_->signal_drag_end().connect([this](double, double) {
    // dragEnd() and dragCancel() both clear dragging_, so whichever comes first settles the tray
    // and the other does nothing.
    if (dragging_) dragEnd(dragVelocity_);
  });
  drag_->signal_cancel().connect([this](GdkEventSequence*) { dragCancel(); });
}

// A screen publishes a fresh list on every change; the focused tool keeps the focus in the new list.
void BottomBar::rebuildTools() {
  // Read before showActions() replaces the buttons, as the id is what finds the same tool in the
  // new list.
  const std::string focusedId = tools_.focusedId();
  tools_.showActions(shownActions());
  // The previous tab's tools, shown while the tray closes, take no input.
  trayBox_.set_sensitive(!held_ || open_.value() <= 0);
  measureTray();
  if (!focusedId.empty()) {
    if (TapTarget* again = tools_.tool(focusedId)) again->grab_focus();
  }
}

}  // namespace velmora::widgets
