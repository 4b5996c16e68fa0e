/*
 * Draws a title bar in place of the toolkit's and turns clicks, double clicks and drags on it into
 * window manager operations. The constructor builds the start buttons and caption buttons first,
 * then subscribes to window events and reads the maximised state, because both paths update the
 * middle caption button. Operations pass through withWindow, which skips them without a manager
 * and logs a WindowManagerError. The maximised look is not changed by the click itself: it follows
 * the manager's events through setMaximized. Showing or hiding the bar switches the toolkit's
 * title bar the opposite way.
 */
#include "clientcore/app/chrome/desktop_title_bar.h"

#include <glib/gi18n.h>
#include <gtkmm/window.h>

#include <cmath>
#include <numbers>
#include <utility>

#include "clientcore/core/adaptive/window_size_class.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/design_tokens.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/glass/app_glass_container.h"

namespace velmora::widgets {
namespace {

constexpr std::chrono::milliseconds kHoverMotion{150};
constexpr int kLeadingGap = 8;

void setColor(const Cairo::RefPtr<Cairo::Context>& cr, theme::Argb color) {
  cr->set_source_rgba(color.r(), color.g(), color.b(), color.a());
}

// The toolkit's own words for the window buttons, in the desktop's language.
std::string toolkitText(const char* text) { return g_dgettext("gtk30", text); }

}  // namespace

// The visible face: the rounded hover fill under the icon.
class TitleBarButton::Face : public Gtk::Box {
 public:
  explicit Face(Glyph icon) {
    set_size_request(kFace, kFace);
    set_halign(Gtk::ALIGN_CENTER);
    set_valign(Gtk::ALIGN_CENTER);
    auto* image = makeGlyph(icon, kIconSize);
    theme::setCssClass(*image, theme::css::kTextSecondary);
    image->set_halign(Gtk::ALIGN_CENTER);
    image->set_valign(Gtk::ALIGN_CENTER);
    pack_start(*image, Gtk::PACK_EXPAND_WIDGET);
  }
  // amount scales the overlay's own opacity: 0 is no fill and 1 the full hover colour, so an
  // overlay alpha of 0.08 at 0.5 paints 0.04. The hover animation calls this for its values.
  void setFill(double amount) {
    fill_ = amount;
    queue_draw();
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    if (fill_ > 0) {
      const theme::Argb overlay = theme::AppTheme::colorsOf(*this).fillSubtle;
      appendRoundedRect(cr, 0, 0, get_allocated_width(), get_allocated_height(), CornerRadii::all(8));
      cr->set_source_rgba(overlay.r(), overlay.g(), overlay.b(), overlay.a() * fill_);
      cr->fill();
    }
    // The base class draws the icon, so it comes after the fill; the other way round the fill
    // would cover the icon.
    return Gtk::Box::on_draw(cr);
  }

 private:
  double fill_ = 0;
};

// face_ has to exist before hover_, which animates it, and target_ before setLabel, which names
// it. The enter and leave handlers return false so that the tap target goes on handling the same
// events.
TitleBarButton::TitleBarButton(Glyph icon, const std::string& label, std::function<void()> onPressed)
    : label_(label) {
  set_valign(Gtk::ALIGN_CENTER);
  target_ = Gtk::make_managed<TapTarget>();
  target_->set_size_request(kTarget, kTarget);
  theme::setCssClass(*target_, theme::css::kTitleBarButton);
  target_->setRole(TapTarget::Role::button);
  target_->setReportsEnabled(true);
  target_->setOnTap(std::move(onPressed));
  face_ = Gtk::make_managed<Face>(icon);
  target_->add(*face_);
  pack_start(*target_, Gtk::PACK_SHRINK);
  hover_ =
      std::make_unique<Motion>(*face_, Curve::emphasized, [this](double value) { face_->setFill(value); });
  target_->signal_enter_notify_event().connect([this](GdkEventCrossing*) {
    hovered_ = true;
    hover_->run(1, theme::motionDuration(*this, kHoverMotion));
    return false;
  });
  target_->signal_leave_notify_event().connect([this](GdkEventCrossing* event) {
    // An inferior leave means the pointer went into a child window and is still over the button;
    // without this test the fill would fade out under the pointer.
    if (event->detail == GDK_NOTIFY_INFERIOR) return false;
    hovered_ = false;
    hover_->run(0, theme::motionDuration(*this, kHoverMotion));
    return false;
  });
  setLabel(label);
  show_all();
}

TitleBarButton::~TitleBarButton() = default;

// Keeps label() and the accessible name in step; the bar calls it again when the language or the
// sidebar state changes.
void TitleBarButton::setLabel(const std::string& label) {
  label_ = label;
  setAccessibleName(*target_, label);
}

// The caption glyphs, drawn with 1-px strokes as the desktop's window buttons are. It has no window of its
// own (a drawing area's would lie above the tap target's input window and take the button's clicks).
class CaptionButton::Drawing : public Gtk::Box {
 public:
  // Holds a reference to its owner and reads kind_ and hovered_ at draw time, so a change there
  // takes effect once a redraw is queued.
  explicit Drawing(CaptionButton& owner) : owner_(owner) { set_size_request(kWidth, -1); }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const theme::AppColors& colors = theme::AppTheme::colorsOf(*this);
    const bool closeHot = owner_.kind_ == Kind::close && owner_.hovered_;
    setColor(cr, closeHot ? colors.onStatusFill : colors.textPrimary);
    // The half pixel centres a 1-px stroke on a pixel row or column, which keeps straight lines
    // sharp. A width of 46 gives 23.5, and the glyph then spans 18.5 to 28.5.
    const double cx = std::floor(get_allocated_width() / 2.0) + 0.5;
    const double cy = std::floor(get_allocated_height() / 2.0) + 0.5;
    constexpr double kHalf = 5;
    cr->set_line_width(1);
    switch (owner_.kind_) {
      case Kind::minimize:
        cr->move_to(cx - kHalf, cy);
        cr->line_to(cx + kHalf, cy);
        break;
      case Kind::maximize:
        cr->rectangle(cx - kHalf, cy - kHalf, 2 * kHalf, 2 * kHalf);
        break;
      case Kind::restoreDown:
        // The front window is an 8 × 8 square at the lower left of the 10 × 10 glyph. The path
        // after it traces just the part of the back window that shows, 2 px up and to the right,
        // and ends on the front square's right edge.
        cr->rectangle(cx - kHalf, cy - kHalf + 2, 2 * kHalf - 2, 2 * kHalf - 2);
        cr->move_to(cx - kHalf + 2, cy - kHalf + 2);
        cr->line_to(cx - kHalf + 2, cy - kHalf);
        cr->line_to(cx + kHalf, cy - kHalf);
        cr->line_to(cx + kHalf, cy + kHalf - 2);
        cr->line_to(cx + kHalf - 2, cy + kHalf - 2);
        break;
      case Kind::close:
        cr->move_to(cx - kHalf, cy - kHalf);
        cr->line_to(cx + kHalf, cy + kHalf);
        cr->move_to(cx + kHalf, cy - kHalf);
        cr->line_to(cx - kHalf, cy + kHalf);
        break;
    }
    // The cases above only build a path; this one stroke draws whichever was chosen.
    cr->stroke();
    return true;
  }

 private:
  CaptionButton& owner_;
};

// The button and its target both expand, so the clickable area fills the bar's height. updateName
// needs target_ and therefore runs after it is created.
CaptionButton::CaptionButton(Kind kind, std::function<void()> onPressed) : kind_(kind) {
  set_vexpand(true);
  target_ = Gtk::make_managed<TapTarget>();
  theme::setCssClass(*target_, theme::css::kCaptionButton);
  if (kind == Kind::close) theme::setCssClass(*target_, theme::css::kCaptionClose);
  target_->setRole(TapTarget::Role::button);
  target_->setReportsEnabled(true);
  target_->setOnTap(std::move(onPressed));
  drawing_ = Gtk::make_managed<Drawing>(*this);
  target_->add(*drawing_);
  pack_start(*target_, Gtk::PACK_EXPAND_WIDGET);
  target_->signal_enter_notify_event().connect([this](GdkEventCrossing*) {
    hovered_ = true;
    drawing_->queue_draw();
    return false;
  });
  target_->signal_leave_notify_event().connect([this](GdkEventCrossing* event) {
    // Moving into a child window does not count as leaving, so the hover colour stays.
    if (event->detail == GDK_NOTIFY_INFERIOR) return false;
    hovered_ = false;
    drawing_->queue_draw();
    return false;
  });
  updateName();
  show_all();
}

CaptionButton::~CaptionButton() = default;

// The glyph, the accessible name and the automation id all depend on the kind and change together
// here. Setting the current kind again does nothing.
void CaptionButton::setKind(Kind kind) {
  if (kind_ == kind) return;
  kind_ = kind;
  updateName();
  drawing_->queue_draw();
}

// The automation id follows the kind as well: the middle button is "titleBar.maximize" or, while
// the window is maximised, "titleBar.restore". Code that looks it up by id has to allow for both.
void CaptionButton::updateName() {
  switch (kind_) {
    case Kind::minimize:
      setAccessibleName(*target_, toolkitText("Minimize"));
      setAutomationId(*target_, "titleBar.minimize");
      break;
    case Kind::maximize:
      setAccessibleName(*target_, toolkitText("Maximize"));
      setAutomationId(*target_, "titleBar.maximize");
      break;
    case Kind::restoreDown:
      setAccessibleName(*target_, toolkitText("Restore"));
      setAutomationId(*target_, "titleBar.restore");
      break;
    case Kind::close:
      setAccessibleName(*target_, toolkitText("Close"));
      setAutomationId(*target_, "titleBar.close");
      break;
  }
}

// The limit comes from the shared window size classes, so the bar appears at the same width at
// which layouts using them leave compact.
bool DesktopTitleBar::shouldShowForWidth(double width) {
  return adaptive::windowSizeClassFor(width) != adaptive::WindowSizeClass::compact;
}

bool DesktopTitleBar::shouldShow(const Gtk::Widget& widget) {
  // A window that has not been shown yet has no width of its own: it opens at the size it asks for.
  const Gtk::Widget* top = widget.get_toplevel();
  // get_toplevel returns the topmost ancestor even when it is not a window; the cast then gives
  // null and the compact test below decides.
  if (const auto* window = dynamic_cast<const Gtk::Window*>(top); window && !window->get_mapped()) {
    int width = 0;
    int height = 0;
    gtk_window_get_size(const_cast<GtkWindow*>(window->gobj()), &width, &height);
    return shouldShowForWidth(width);
  }
  return !adaptive::isCompact(widget);
}

// texts must not be null, since the buttons read their labels from it at once. windowManager may
// be null; the bar then still draws, but its window operations do nothing.
DesktopTitleBar::DesktopTitleBar(std::shared_ptr<const AppLocalizations> texts,
                                 std::shared_ptr<engine::platform::WindowManager> windowManager,
                                 TitleBarActions actions)
    : texts_(std::move(texts)), windowManager_(std::move(windowManager)), actions_(std::move(actions)) {
  // With no visible window the event box takes input without painting a background, and placing it
  // below its children lets the buttons receive their own clicks. The bar gets what is left, for
  // dragging and double clicks.
  set_visible_window(false);
  set_above_child(false);
  // Motion is requested just while the primary button is held, which is all that the drag needs.
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON1_MOTION_MASK);
  set_size_request(-1, kHeight);
  set_vexpand(false);
  set_valign(Gtk::ALIGN_START);
  setAutomationId(*this, "titleBar");

  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  row->pack_start(*leadingButtons(), Gtk::PACK_SHRINK);
  row->pack_end(*captionButtons(), Gtk::PACK_SHRINK);
  add(*row);

  followWindowEvents();
  syncMaximizedState();
  show_all();
}

// The sidebar toggle, the way back and, where updates are checked from here, the update check.
Gtk::Box* DesktopTitleBar::leadingButtons() {
  auto* start = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  start->set_valign(Gtk::ALIGN_CENTER);
  start->set_margin_start(kLeadingGap);
  toggle_ = Gtk::make_managed<TitleBarButton>(Glyph::sidebarSimple,
                                              texts_->glassNavigationRailCollapseSidebar(), [this] {
                                                // Checked at the click, so an action that was not
                                                // supplied leaves a button that does nothing.
                                                if (actions_.toggleSidebar) actions_.toggleSidebar();
                                              });
  setAutomationId(toggle_->target(), "titleBar.sidebar");
  start->pack_start(*toggle_, Gtk::PACK_SHRINK);
  back_ = Gtk::make_managed<TitleBarButton>(Glyph::caretLeft, texts_->commonBack(), [this] {
    if (actions_.goBack) actions_.goBack();
  });
  back_->set_margin_start(4);
  setAutomationId(back_->target(), "titleBar.back");
  start->pack_start(*back_, Gtk::PACK_SHRINK);
  // Decided once, at construction. Without the action update_ stays null, which is why relabel
  // tests it and updateButton returns a pointer.
  if (actions_.checkForUpdates) {
    update_ = Gtk::make_managed<TitleBarButton>(Glyph::arrowClockwise, texts_->trayMenuCheckForUpdates(),
                                                [this] { actions_.checkForUpdates(); });
    update_->set_margin_start(2);
    setAutomationId(update_->target(), "titleBar.update");
    start->pack_start(*update_, Gtk::PACK_SHRINK);
  }
  return start;
}

// Minimise, maximise (or restore) and close, at the trailing end.
Gtk::Box* DesktopTitleBar::captionButtons() {
  auto* controls = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  minimize_ =
      Gtk::make_managed<CaptionButton>(CaptionButton::Kind::minimize, [this] { minimizeOrRestore(); });
  maximize_ = Gtk::make_managed<CaptionButton>(CaptionButton::Kind::maximize, [this] {
    // Reads the state last reported by the manager. maximized_ is not set here: the event that
    // follows the operation updates it and the glyph.
    if (maximized_) {
      withWindow("unmaximize", [](engine::platform::WindowManager& w) { w.unmaximize(); });
    } else {
      withWindow("maximize", [](engine::platform::WindowManager& w) { w.maximize(); });
    }
  });
  close_ = Gtk::make_managed<CaptionButton>(CaptionButton::Kind::close, [this] {
    // The shell intercepts the close and hides the window to the tray.
    withWindow("close", [](engine::platform::WindowManager& w) { w.close(); });
  });
  controls->pack_start(*minimize_, Gtk::PACK_SHRINK);
  controls->pack_start(*maximize_, Gtk::PACK_SHRINK);
  controls->pack_start(*close_, Gtk::PACK_SHRINK);
  return controls;
}

// The maximised look follows the window manager's word.
void DesktopTitleBar::followWindowEvents() {
  // The listener captures this and setMaximized dereferences maximize_, so the buttons must exist
  // before this runs. The subscription is kept in a member of the bar.
  if (!windowManager_) return;
  events_ = windowManager_->events().listen([this](engine::platform::WindowEvent event) {
    switch (event) {
      case engine::platform::WindowEvent::maximize:
        setMaximized(true);
        break;
      case engine::platform::WindowEvent::unmaximize:
        setMaximized(false);
        break;
      // A restored window may come back maximised or at its normal size, and the event does not
      // say which, so the manager is asked.
      case engine::platform::WindowEvent::restore:
        syncMaximizedState();
        break;
      default:
        break;
    }
  });
}

DesktopTitleBar::~DesktopTitleBar() = default;

// The base handler runs first because it sets the visible flag that followSystemTitleBar reads;
// on_hide depends on the same order.
void DesktopTitleBar::on_show() {
  Gtk::EventBox::on_show();
  followSystemTitleBar();
}

void DesktopTitleBar::on_hide() {
  Gtk::EventBox::on_hide();
  followSystemTitleBar();
}

void DesktopTitleBar::followSystemTitleBar() {
  // One title bar at a time: the toolkit's is hidden while this one is shown and comes back (with the
  // desktop's own window buttons) where this one is not, in compact windows.
  const bool shown = get_visible();
  withWindow("system title bar", [shown](engine::platform::WindowManager& w) {
    // Equal values mean that both title bars are visible or both hidden, and only then is a change
    // needed. With this bar shown and the system one visible, the call passes false and hides it.
    if (w.isSystemTitleBarVisible() == shown) w.setSystemTitleBarVisible(!shown);
  });
}

void DesktopTitleBar::setSidebarCollapsed(bool collapsed) {
  sidebarCollapsed_ = collapsed;
  relabel();
}

// A null argument is ignored, so the labels already set stay valid.
void DesktopTitleBar::setTexts(std::shared_ptr<const AppLocalizations> texts) {
  if (!texts) return;
  texts_ = std::move(texts);
  relabel();
}

// Uses the remembered sidebar state, so a language change keeps the right wording on the toggle.
// The caption buttons are left out because their names come from the toolkit's translations, not
// from texts_.
void DesktopTitleBar::relabel() {
  toggle_->setLabel(sidebarCollapsed_ ? texts_->glassNavigationRailExpandSidebar()
                                      : texts_->glassNavigationRailCollapseSidebar());
  back_->setLabel(texts_->commonBack());
  if (update_) update_->setLabel(texts_->trayMenuCheckForUpdates());
}

// Runs the operation before returning, so callers may capture locals by reference. what names the
// operation in the log. Exceptions of other types pass through to the caller.
void DesktopTitleBar::withWindow(const char* what,
                                 const std::function<void(engine::platform::WindowManager&)>& operation) {
  if (!windowManager_) return;
  try {
    operation(*windowManager_);
  } catch (const engine::platform::WindowManagerError& e) {
    devLog("Window operation failed", "DesktopTitleBar",
           {.level = LogLevel::warn, .error = std::string(what) + ": " + e.what()});
  }
}

void DesktopTitleBar::syncMaximizedState() {
  // Starts from the known state, so a missing manager or a failed query leaves it as it was.
  bool maximized = maximized_;
  withWindow("isMaximized", [&](engine::platform::WindowManager& w) { maximized = w.isMaximized(); });
  setMaximized(maximized);
}

void DesktopTitleBar::setMaximized(bool maximized) {
  maximized_ = maximized;
  maximize_->setKind(maximized ? CaptionButton::Kind::restoreDown : CaptionButton::Kind::maximize);
}

void DesktopTitleBar::minimizeOrRestore() {
  withWindow("minimize", [](engine::platform::WindowManager& w) {
    if (w.isMinimized()) {
      w.restore();
    } else {
      w.minimize();
    }
  });
}

// Asks the manager for the current state instead of relying on maximized_, which changes only when
// an event or a sync arrives.
void DesktopTitleBar::toggleMaximized() {
  withWindow("toggle maximize", [](engine::platform::WindowManager& w) {
    if (w.isMaximized()) {
      w.unmaximize();
    } else {
      w.maximize();
    }
  });
}

bool DesktopTitleBar::on_button_press_event(GdkEventButton* event) {
  if (event->button != GDK_BUTTON_PRIMARY) return Gtk::EventBox::on_button_press_event(event);
  // GDK sends an ordinary press before the double-click event, so a drag start has just been
  // stored. Clearing it keeps a small movement during the second click from moving the window.
  if (event->type == GDK_2BUTTON_PRESS) {
    dragFrom_.reset();
    toggleMaximized();
    return true;
  }
  if (event->type == GDK_BUTTON_PRESS) {
    // The move starts once the pointer has gone past the drag threshold, as the desktop's own title bars do:
    // a move begun at the press would hand the pointer to the window manager and swallow a double click.
    dragFrom_ = std::pair{event->x_root, event->y_root};
    return true;
  }
  return Gtk::EventBox::on_button_press_event(event);
}

bool DesktopTitleBar::on_motion_notify_event(GdkEventMotion* event) {
  // Without a stored press, or with the primary button no longer down, this is not a drag of the
  // bar and the base class gets the event.
  if (!dragFrom_ || !(event->state & GDK_BUTTON1_MASK)) return Gtk::EventBox::on_motion_notify_event(event);
  const double dx = event->x_root - dragFrom_->first;
  const double dy = event->y_root - dragFrom_->second;
  const int threshold = get_settings()->property_gtk_dnd_drag_threshold().get_value();
  // Compares squared distances, which avoids a square root. With a threshold of 8, a move of (6,
  // 6) gives 72 > 64 and starts the drag, while (8, 0) gives exactly 64 and does not.
  if (dx * dx + dy * dy > static_cast<double>(threshold) * threshold) {
    // Cleared before the move begins, so one press starts at most one drag.
    dragFrom_.reset();
    withWindow("drag", [](engine::platform::WindowManager& w) { w.startDragging(); });
  }
  return true;
}

bool DesktopTitleBar::on_button_release_event(GdkEventButton* event) {
  // A click that ends without passing the threshold is forgotten here; the next drag needs a new
  // press.
  if (event->button == GDK_BUTTON_PRIMARY) dragFrom_.reset();
  return Gtk::EventBox::on_button_release_event(event);
}

bool DesktopTitleBar::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  // The event box has no visible window to carry a background, so the bar paints its own, before
  // the base class draws the buttons over it.
  setColor(cr, theme::AppTheme::colorsOf(*this).background);
  cr->rectangle(0, 0, get_allocated_width(), get_allocated_height());
  cr->fill();
  return Gtk::EventBox::on_draw(cr);
}

}  // namespace velmora::widgets
