#include "clientcore/core/widgets/page_frame.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/entry.h>
#include <gtkmm/textview.h>
#include <gtkmm/viewport.h>
#include <sigc++/trackable.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/design_tokens.h"
#include "clientcore/core/widgets/app_page_header.h"

namespace velmora::widgets {

ConstrainedContent::ConstrainedContent(Gtk::Widget& child, int maxWidth, bool fillHeight)
    : child_(&child), maxWidth_(std::max(1, maxWidth)), fillHeight_(fillHeight) {
  set_has_window(false);
  set_redraw_on_allocate(false);
  child_->set_parent(*this);
  child_->show();
}

ConstrainedContent::~ConstrainedContent() { on_remove(child_); }

void ConstrainedContent::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
  if (child_) callback(GTK_WIDGET(child_->gobj()), data);
}

void ConstrainedContent::on_add(Gtk::Widget*) {}

void ConstrainedContent::on_remove(Gtk::Widget* child) {
  if (!child || child != child_) return;
  child_->unparent();
  child_ = nullptr;
  queue_resize();
}

GType ConstrainedContent::child_type_vfunc() const { return G_TYPE_NONE; }

Gtk::SizeRequestMode ConstrainedContent::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

int ConstrainedContent::childWidthFor(int width) const {
  int minimum = 0, natural = 0;
  if (child_) child_->get_preferred_width(minimum, natural);
  return std::max(minimum, std::min(width, maxWidth_));
}

void ConstrainedContent::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  if (!child_ || !child_->get_visible()) return;
  child_->get_preferred_width(minimum, natural);
  // The content asks for the full readable width; a narrower window gives it less.
  natural = std::max(minimum, maxWidth_);
}

void ConstrainedContent::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int width = 0, ignored = 0;
  get_preferred_width_vfunc(ignored, width);
  get_preferred_height_for_width_vfunc(width, minimum, natural);
}

void ConstrainedContent::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  minimum = natural = 0;
  if (!child_ || !child_->get_visible()) return;
  child_->get_preferred_height_for_width(childWidthFor(width), minimum, natural);
}

void ConstrainedContent::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void ConstrainedContent::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  if (!child_ || !child_->get_visible()) return;
  const int width = std::min(childWidthFor(allocation.get_width()), std::max(allocation.get_width(), 0));
  int minimum = 0, natural = 0;
  child_->get_preferred_height_for_width(width, minimum, natural);
  const int height = fillHeight_ ? std::max(natural, allocation.get_height()) : natural;
  const int x = allocation.get_x() + std::max(0, (allocation.get_width() - width) / 2);
  child_->size_allocate(Gtk::Allocation(x, allocation.get_y(), width, height));
}

ScrollableCenter::ScrollableCenter(ConstrainedContent& content) : content_(content) {
  set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  set_shadow_type(Gtk::SHADOW_NONE);
  // Never a stop of Tab itself (GTK stops on a scroller with nothing to focus inside, an invisible one): the
  // controls inside are.
  set_can_focus(false);
  // The viewport gives the frame at least the visible height, so the content is centred in the visible
  // height less the two insets, and scrolls once it is taller than that.
  content_.set_valign(Gtk::ALIGN_CENTER);
  content_.set_margin_top(kInset);
  content_.set_margin_bottom(kInset);
  frame_.pack_start(content_, Gtk::PACK_EXPAND_PADDING);
  add(frame_);
  if (auto* viewport = dynamic_cast<Gtk::Viewport*>(get_child())) viewport->set_shadow_type(Gtk::SHADOW_NONE);
  frame_.show_all();
}

GradientBackground::GradientBackground(Gtk::Widget& child) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  theme::setCssClass(*this, theme::css::kPageBackground);
  pack_start(child, Gtk::PACK_EXPAND_WIDGET);
  child.show();
}

namespace {

// Owned by its content widget (object data), so that the footprint listener and a pending idle end with it.
struct BottomClearance : sigc::trackable {
  Gtk::Widget* content;
  int margin;
  bool hasFab;
  engine::Subscription footprint;
  bool pending = false;

  int wanted() const {
    const std::optional<double> bar = theme::publishedIslandFootprint(*content);
    // Without a bar the quick-actions button floats 24 px above the bottom edge.
    if (!bar || !std::isfinite(*bar) || *bar < 0)
      return hasFab ? std::max(margin, static_cast<int>(theme::adaptiveBottomPaddingFor(false, true, 0, 0)))
                    : margin;
    return std::max(margin,
                    static_cast<int>(std::ceil(theme::adaptiveBottomPaddingFor(true, hasFab, 0, *bar))));
  }
  // A margin set while GTK allocates would resize within the allocation: the change waits for an idle.
  void schedule() {
    if (pending || content->get_margin_bottom() == wanted()) return;
    pending = true;
    // A member slot of a trackable: the idle is dropped when the clearance ends first.
    Glib::signal_idle().connect_once(sigc::mem_fun(*this, &BottomClearance::apply));
  }
  void apply() {
    pending = false;
    const int bottom = wanted();
    if (content->get_margin_bottom() != bottom) content->set_margin_bottom(bottom);
  }
};

constexpr const char* kBottomClearanceKey = "velmora-bottom-clearance";

}  // namespace

void refreshOnF5(Gtk::Widget& page, std::function<void()> refresh) {
  page.signal_key_press_event().connect(
      [refresh = std::move(refresh)](GdkEventKey* event) {
        if (event->keyval != GDK_KEY_F5) return false;
        refresh();
        return true;
      },
      false);
}

void keepClearOfBottomBar(Gtk::Widget& content, int margin, bool hasFab) {
  auto* clearance = new BottomClearance();
  clearance->content = &content;
  clearance->margin = margin;
  clearance->hasFab = hasFab;
  g_object_set_data_full(G_OBJECT(content.gobj()), kBottomClearanceKey, clearance,
                         [](gpointer data) { delete static_cast<BottomClearance*>(data); });
  content.set_margin_bottom(clearance->wanted());
  clearance->footprint = theme::listenToIslandFootprint([clearance] { clearance->schedule(); });
  content.signal_size_allocate().connect([clearance](Gtk::Allocation&) { clearance->schedule(); }, false);
  content.signal_hierarchy_changed().connect([clearance](Gtk::Widget*) { clearance->schedule(); });
}

namespace {

// Owned by the stack of pages (object data), so that its idle ends with it.
struct PagesClearance : sigc::trackable {
  Gtk::Widget* pages;
  std::function<bool()> hasFab;
  bool pending = false;

  void schedule() {
    if (pending) return;
    pending = true;
    Glib::signal_idle().connect_once(sigc::mem_fun(*this, &PagesClearance::apply));
  }
  void apply() {
    pending = false;
    if (pages->get_mapped()) visit(*pages);
  }
  // Whether the bottom of `widget` reaches the bottom of the pages, where the bar floats.
  bool reachesBottom(Gtk::Widget& widget) const {
    int x = 0, y = 0;
    if (!widget.translate_coordinates(*pages, 0, 0, x, y)) return false;
    return y + widget.get_allocated_height() >= pages->get_allocated_height() - 1;
  }
  void visit(Gtk::Widget& widget) {
    if (!widget.get_mapped()) return;
    if (auto* scroller = dynamic_cast<Gtk::ScrolledWindow*>(&widget)) {
      Gtk::PolicyType horizontal = Gtk::POLICY_AUTOMATIC, vertical = Gtk::POLICY_AUTOMATIC;
      scroller->get_policy(horizontal, vertical);
      if (vertical != Gtk::POLICY_NEVER && reachesBottom(*scroller)) {
        clear(*scroller);
        return;
      }
    }
    if (auto* container = dynamic_cast<Gtk::Container*>(&widget))
      for (Gtk::Widget* child : container->get_children()) visit(*child);
  }
  void clear(Gtk::ScrolledWindow& scroller) {
    // A widget that scrolls itself (a text view) has no margin inside the scroller to take.
    auto* viewport = dynamic_cast<Gtk::Viewport*>(scroller.get_child());
    Gtk::Widget* content = viewport ? viewport->get_child() : nullptr;
    if (!content || g_object_get_data(G_OBJECT(content->gobj()), kBottomClearanceKey)) return;
    keepClearOfBottomBar(*content, content->get_margin_bottom(), hasFab && hasFab());
  }
};

}  // namespace

void keepPagesClearOfBottomBar(Gtk::Widget& pages, std::function<bool()> hasFab) {
  auto* clearance = new PagesClearance();
  clearance->pages = &pages;
  clearance->hasFab = std::move(hasFab);
  g_object_set_data_full(G_OBJECT(pages.gobj()), "velmora-pages-clearance", clearance,
                         [](gpointer data) { delete static_cast<PagesClearance*>(data); });
  pages.signal_size_allocate().connect([clearance](Gtk::Allocation&) { clearance->schedule(); }, false);
  pages.signal_map().connect([clearance] { clearance->schedule(); });
}

namespace {

// A scroll pane that takes the focus itself (one with nothing to focus inside) shows no ring and does nothing
// with Enter: never where a page starts.
bool isScrollPane(Gtk::Widget& widget) {
  return dynamic_cast<Gtk::ScrolledWindow*>(&widget) || dynamic_cast<Gtk::Viewport*>(&widget);
}

bool focusable(Gtk::Widget& widget) {
  return widget.get_can_focus() && widget.get_mapped() && widget.is_sensitive() &&
         widget.get_child_visible() && !isScrollPane(widget);
}

bool isField(Gtk::Widget& widget) {
  if (auto* entry = dynamic_cast<Gtk::Entry*>(&widget)) return entry->get_editable();
  if (auto* text = dynamic_cast<Gtk::TextView*>(&widget)) return text->get_editable();
  return false;
}

// The first widget in the page's order that `wanted` takes, not looking inside the page header when
// `skipHeader`.
Gtk::Widget* firstOf(Gtk::Widget& root, bool skipHeader, const std::function<bool(Gtk::Widget&)>& wanted) {
  if (!root.get_mapped()) return nullptr;
  if (skipHeader && dynamic_cast<AppPageHeader*>(&root)) return nullptr;
  if (focusable(root) && wanted(root)) return &root;
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : container->get_children())
      if (Gtk::Widget* found = firstOf(*child, skipHeader, wanted)) return found;
  }
  return nullptr;
}

}  // namespace

bool focusPageStart(Gtk::Widget& page) {
  const auto any = [](Gtk::Widget&) { return true; };
  Gtk::Widget* target = firstOf(page, false, isField);
  if (!target) target = firstOf(page, true, any);
  if (!target) target = firstOf(page, false, any);
  if (!target) return false;
  target->grab_focus();
  return true;
}

}  // namespace velmora::widgets
