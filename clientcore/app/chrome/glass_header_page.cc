/*
 * Lays a header over a scrolling body and tells the body how much of its top is covered. The
 * header's allocated height travels through a reporter and a post-frame callback to the page,
 * which stores it under its key and publishes the outer top padding plus that height on the body's
 * holder. Until a height is known the body is transparent; a remembered height lets a later page
 * with the same key show its body at once.
 */
#include "clientcore/app/chrome/glass_header_page.h"

#include <gtkmm/box.h>

#include <cmath>
#include <map>

#include "clientcore/core/theme/scroll_edge_wash.h"
#include "clientcore/core/widgets/chrome_top_margin.h"
#include "engine/async/frame_scheduler.h"

namespace velmora::widgets {
namespace {

constexpr int kWashBelow = 20;

// One map for all pages, kept until the process ends; pages with the same key share an entry and
// the latest height wins.
std::map<std::string, double>& heights() {
  static std::map<std::string, double> shared;
  return shared;
}

}  // namespace

// Passes its child through and reports the child's height after the frame it changed in.
class GlassHeaderPage::HeightReporter : public Gtk::Box {
 public:
  HeightReporter(Gtk::Widget& header, std::function<void(double)> onHeight)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), onHeight_(std::move(onHeight)) {
    pack_start(header, Gtk::PACK_EXPAND_WIDGET);
    header.show();
  }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override {
    Gtk::Box::on_size_allocate(allocation);
    const double height = allocation.get_height();
    // Remembered at once, not in the callback, so further allocations at the same height schedule
    // nothing more.
    if (last_ && *last_ == height) return;
    last_ = height;
    engine::AliveToken::Weak alive = alive_.weak();
    // Deferred because the new inset changes sizes, which should not happen in the middle of an
    // allocation. The weak token is tested before any member is touched, as the reporter may be
    // gone by then.
    engine::addPostFrameCallback([this, alive, height] {
      if (alive && onHeight_) onHeight_(height);
    });
  }

 private:
  std::function<void(double)> onHeight_;
  std::optional<double> last_;
  engine::AliveToken alive_;
};

GlassHeaderPage::GlassHeaderPage(Gtk::Widget& header, Gtk::Widget& body, std::string heightKey, bool edgeWash)
    : heightKey_(std::move(heightKey)), height_(rememberedHeight(heightKey_)) {
  auto* below = Gtk::make_managed<BelowStatusBand>(body);
  bodyHolder_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  bodyHolder_->pack_start(*below, Gtk::PACK_EXPAND_WIDGET);
  add(*bodyHolder_);

  if (edgeWash) {
    // Behind the header and 20 px below it; it takes no input.
    wash_ = Gtk::make_managed<theme::ScrollEdgeWash>();
    wash_->set_valign(Gtk::ALIGN_START);
    wash_->set_halign(Gtk::ALIGN_FILL);
    // Added before the header, so the header is drawn on top of it.
    add_overlay(*wash_);
    set_overlay_pass_through(*wash_, true);
  }
  auto* reporter = Gtk::make_managed<HeightReporter>(header, [this](double h) { onHeight(h); });
  headerHolder_ = Gtk::make_managed<Gtk::EventBox>();
  // An input window over the header: nothing under the header receives the pointer.
  headerHolder_->set_visible_window(false);
  headerHolder_->set_above_child(false);
  headerHolder_->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::SCROLL_MASK |
                            Gdk::SMOOTH_SCROLL_MASK);
  // Ends presses that the header's own controls left unhandled, so they go no further up the
  // widget tree.
  headerHolder_->signal_button_press_event().connect([](GdkEventButton*) { return true; }, false);
  headerHolder_->add(*reporter);
  headerHolder_->set_valign(Gtk::ALIGN_START);
  headerHolder_->set_halign(Gtk::ALIGN_FILL);
  add_overlay(*headerHolder_);
  set_overlay_pass_through(*headerHolder_, false);
  show_all();
  applyInset();
}

GlassHeaderPage::~GlassHeaderPage() = default;

std::optional<double> GlassHeaderPage::rememberedHeight(const std::string& key) {
  const auto found = heights().find(key);
  if (found == heights().end()) return std::nullopt;
  return found->second;
}

double GlassHeaderPage::topInset(const Gtk::Widget& widget) { return topPaddingOf(widget).top; }

bool GlassHeaderPage::bodyShown() const { return bodyHolder_->get_opacity() > 0; }

// The outer padding comes from the ancestors, so it is read again whenever the page is placed
// elsewhere.
void GlassHeaderPage::on_hierarchy_changed(Gtk::Widget* previous) {
  Gtk::Overlay::on_hierarchy_changed(previous);
  applyInset();
}

void GlassHeaderPage::onHeight(double height) {
  if (height_ && *height_ == height) return;
  heights()[heightKey_] = height;
  height_ = height;
  applyInset();
}

void GlassHeaderPage::applyInset() {
  // The page's own top padding is what is published above it.
  const GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(gobj()));
  TopPadding outer;
  if (parent) outer = topPaddingOf(*Glib::wrap(const_cast<GtkWidget*>(parent)));
  TopPadding inner = outer;
  inner.top += height_.value_or(0);
  // Has to be read before publishing, which replaces it; listeners then hear only of real changes
  // and find the new value already in place.
  const double previous = topPaddingOf(*bodyHolder_).top;
  publishTopPadding(*bodyHolder_, inner);
  // Opacity instead of hiding keeps the body in the layout while the height is unknown, so it does
  // not jump into view at a wrong inset.
  bodyHolder_->set_opacity(height_ ? 1 : 0);
  if (wash_) wash_->set_size_request(-1, static_cast<int>(std::ceil(height_.value_or(0))) + kWashBelow);
  if (previous != inner.top) insetChanges_.emit(inner.top);
}

}  // namespace velmora::widgets
