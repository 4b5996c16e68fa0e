#include "clientcore/core/adaptive/master_detail_layout.h"

#include <glibmm/main.h>
#include <gtkmm/entry.h>
#include <gtkmm/textview.h>

#include <algorithm>
#include <vector>

#include "clientcore/core/adaptive/window_size_class.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/glyph.h"

namespace velmora::adaptive {
namespace {

constexpr const char* kLayoutKey = "velmora-master-detail";

// Destroys a widget of the pane and drops `held`, the layout's reference on it. A managed widget that was
// removed from its container is the remover's to delete (gtkmm's rule): destroyed alone, it keeps its
// wrapper, and whatever the wrapper's members hold, alive. So such a widget goes with its wrapper, whose
// destructor destroys it; one still in a container is destroyed in place, which removes it and deletes its
// wrapper.
void destroyHeld(GtkWidget* held) {
  Glib::ObjectBase* wrapper = Glib::ObjectBase::_get_current_wrapper(G_OBJECT(held));
  if (auto* widget = dynamic_cast<Gtk::Widget*>(wrapper); widget && !gtk_widget_get_parent(held)) {
    delete widget;
  } else {
    gtk_widget_destroy(held);
  }
  g_object_unref(held);
}

// A pane's widget that left the layout goes from an idle, since the change may come from its own handler.
// `held` is the reference taken before it left the pane.
void retire(GtkWidget* held) {
  if (!held) return;
  Glib::signal_idle().connect_once([held] { destroyHeld(held); });
}

GtkWidget* hold(Gtk::Widget* widget) { return widget ? GTK_WIDGET(g_object_ref(widget->gobj())) : nullptr; }

// Every layout alive, for the question whether one shows a form (the main thread's alone).
std::vector<MasterDetailLayout*>& liveLayouts() {
  static std::vector<MasterDetailLayout*> layouts;
  return layouts;
}

// The first field a person can type into, in the widgets' order, or null.
Gtk::Widget* firstField(Gtk::Widget& root) {
  if (!root.get_mapped() || !root.is_sensitive()) return nullptr;
  const auto* entry = dynamic_cast<Gtk::Entry*>(&root);
  const auto* text = dynamic_cast<Gtk::TextView*>(&root);
  if (((entry && entry->get_editable()) || (text && text->get_editable())) && root.get_can_focus())
    return &root;
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : container->get_children())
      if (Gtk::Widget* found = firstField(*child)) return found;
  }
  return nullptr;
}

}  // namespace

sigc::signal<void>& MasterDetailLayout::formsChanged() {
  static sigc::signal<void> changed;
  return changed;
}

bool MasterDetailLayout::formShownWithin(const Gtk::Widget& root) {
  return std::any_of(liveLayouts().begin(), liveLayouts().end(), [&root](MasterDetailLayout* layout) {
    return layout->showsForm() && layout->pane_.get_mapped() && layout->detail_->get_mapped() &&
           (layout == &root || layout->is_ancestor(const_cast<Gtk::Widget&>(root)));
  });
}

MasterDetailLayout::MasterDetailLayout(Gtk::Widget& master, const std::string& placeholderText,
                                       const std::string& closeText)
    : master_(master), defaultPlaceholder_(placeholderText) {
  set_has_window(false);
  g_object_set_data(G_OBJECT(gobj()), kLayoutKey, this);
  liveLayouts().push_back(this);
  defaultPlaceholder_.set_line_wrap(true);
  defaultPlaceholder_.set_justify(Gtk::JUSTIFY_CENTER);
  defaultPlaceholder_.set_margin_start(24);
  defaultPlaceholder_.set_margin_end(24);
  defaultPlaceholder_.set_margin_top(24);
  defaultPlaceholder_.set_margin_bottom(24);
  defaultPlaceholder_.set_vexpand(true);
  theme::applyTextRole(defaultPlaceholder_, theme::TextRole::bodyMedium);
  theme::setCssClass(defaultPlaceholder_, theme::css::kTextSecondary);
  close_.set_image(*widgets::makeGlyph(widgets::Glyph::close, 24));
  close_.set_tooltip_text(closeText);
  widgets::setAccessibleName(close_, closeText);
  theme::setCssClass(close_, theme::css::kIconButton);
  close_.signal_clicked().connect([this] {
    if (onClose_) onClose_();
  });
  closeRow_.set_margin_start(16);
  closeRow_.set_margin_end(8);
  closeRow_.pack_end(close_, Gtk::PACK_SHRINK);
  pane_.pack_start(closeRow_, Gtk::PACK_SHRINK);
  master_.set_parent(*this);
  pane_.set_parent(*this);
  master_.show();
  pane_.show();
  fillPane();
  // The pane comes and goes with the mode and with the page it is on.
  pane_.signal_map().connect([] { formsChanged().emit(); });
  pane_.signal_unmap().connect([] { formsChanged().emit(); });
}

MasterDetailLayout::~MasterDetailLayout() {
  std::erase(liveLayouts(), this);
  missing_.disconnect();
  focusOnMap_.disconnect();
  focusIdle_.disconnect();
  if (placeholder_) destroyHeld(GTK_WIDGET(placeholder_->gobj()));
  if (gobj()) g_object_set_data(G_OBJECT(gobj()), kLayoutKey, nullptr);
  on_remove(&master_);
  on_remove(&pane_);
}

void MasterDetailLayout::fillPane() {
  for (Gtk::Widget* child : pane_.get_children()) {
    if (child != &closeRow_) pane_.remove(*child);
  }
  Gtk::Widget* shown = detail_ ? detail_ : placeholder_ ? placeholder_ : &defaultPlaceholder_;
  pane_.pack_start(*shown, Gtk::PACK_EXPAND_WIDGET);
  shown->show();
  closeRow_.set_visible(detail_ && onClose_);
  queue_resize();
}

void MasterDetailLayout::setDetail(Gtk::Widget* detail, bool form) {
  if (detail == detail_) return;
  const bool formBefore = showsForm();
  form_ = form;
  const bool focusIt = focusNextDetail_ && detail;
  if (focusIt || !focusNextDetail_) {
    focusOnMap_.disconnect();
    focusIdle_.disconnect();
    focusNextDetail_ = false;
  }
  GtkWidget* old = hold(detail_);
  detail_ = detail ? Gtk::manage(detail) : nullptr;
  fillPane();
  retire(old);
  if (focusIt) focusWhenShown(detail_);
  if (formBefore || showsForm()) formsChanged().emit();
}

void MasterDetailLayout::focusDetail() {
  focusOnMap_.disconnect();
  focusIdle_.disconnect();
  focusNextDetail_ = true;
  // The container tells its listeners in a turn of a higher priority than this idle: a detail for a new
  // selection is set by the time it runs; without one, the request is for the detail already shown.
  focusIdle_ = Glib::signal_idle().connect([this] {
    focusNextDetail_ = false;
    focusWhenShown(detail_);
    return false;
  });
}

void MasterDetailLayout::focusInto(Gtk::Widget& detail) {
  // A form starts at its first field (past its heading's close button), anything else at its first control.
  if (Gtk::Widget* field = form_ ? firstField(detail) : nullptr) {
    field->grab_focus();
    return;
  }
  static_cast<void>(detail.child_focus(Gtk::DIR_TAB_FORWARD));
}

void MasterDetailLayout::focusWhenShown(Gtk::Widget* detail) {
  if (!detail) return;
  if (detail->get_mapped()) {
    focusInto(*detail);
    return;
  }
  // The idle after the map: by then the detail's children are realized and have their places.
  focusOnMap_ = detail->signal_map().connect([this, detail] {
    focusOnMap_.disconnect();
    focusIdle_ = Glib::signal_idle().connect([this, detail] {
      if (detail == detail_ && detail->get_mapped()) focusInto(*detail);
      return false;
    });
  });
}

void MasterDetailLayout::setPlaceholder(Gtk::Widget* placeholder) {
  // The layout keeps its own reference on the placeholder, which leaves the pane whenever a detail comes.
  GtkWidget* old = placeholder_ ? GTK_WIDGET(placeholder_->gobj()) : nullptr;
  placeholder_ = placeholder ? Gtk::manage(placeholder) : nullptr;
  hold(placeholder_);
  fillPane();
  retire(old);
}

void MasterDetailLayout::setOnClose(std::function<void()> onClose) {
  onClose_ = std::move(onClose);
  fillPane();
}

void MasterDetailLayout::setSinglePane(bool singlePane) {
  singlePane_ = singlePane;
  queue_resize();
}

bool MasterDetailLayout::panesTakeTurns(const Gtk::Widget& widget) {
  for (GtkWidget* w = gtk_widget_get_parent(const_cast<GtkWidget*>(widget.gobj())); w;
       w = gtk_widget_get_parent(w)) {
    if (auto* layout = static_cast<MasterDetailLayout*>(g_object_get_data(G_OBJECT(w), kLayoutKey)))
      return layout->mode_ == Mode::takingTurns;
  }
  return false;
}

void MasterDetailLayout::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
  if (masterParented_) callback(GTK_WIDGET(master_.gobj()), data);
  if (paneParented_) callback(GTK_WIDGET(pane_.gobj()), data);
}

void MasterDetailLayout::on_add(Gtk::Widget*) {}
// GTK removes the children when the layout is destroyed; the layout's own C++ members go with it later.
void MasterDetailLayout::on_remove(Gtk::Widget* child) {
  if (child == &master_ && masterParented_) {
    masterParented_ = false;
    master_.unparent();
  } else if (child == &pane_ && paneParented_) {
    paneParented_ = false;
    pane_.unparent();
  }
}
GType MasterDetailLayout::child_type_vfunc() const { return G_TYPE_NONE; }

void MasterDetailLayout::get_preferred_width_vfunc(int& minimum, int& natural) const {
  int mMin = 0, mNat = 0, pMin = 0, pNat = 0;
  master_.get_preferred_width(mMin, mNat);
  pane_.get_preferred_width(pMin, pNat);
  minimum = std::max(mMin, pMin);
  natural = std::max(mNat, pNat);
}

void MasterDetailLayout::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int mMin = 0, mNat = 0, pMin = 0, pNat = 0;
  master_.get_preferred_height(mMin, mNat);
  pane_.get_preferred_height(pMin, pNat);
  minimum = std::max(mMin, pMin);
  natural = std::max(mNat, pNat);
}

void MasterDetailLayout::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  const int width = allocation.get_width();
  if (singlePane_ || !isExpandedOrLarger(*this)) {
    mode_ = Mode::masterOnly;
  } else {
    mode_ = width < kSideBySideMinWidth ? Mode::takingTurns : Mode::sideBySide;
  }
  hairlineX_ = -1;
  int ignored = 0;
  master_.get_preferred_width(ignored, ignored);
  pane_.get_preferred_width(ignored, ignored);
  switch (mode_) {
    case Mode::masterOnly:
    case Mode::takingTurns: {
      const bool showDetail = mode_ == Mode::takingTurns && detail_;
      master_.set_child_visible(!showDetail);
      pane_.set_child_visible(showDetail);
      Gtk::Allocation whole = allocation;
      if (showDetail)
        pane_.size_allocate(whole);
      else
        master_.size_allocate(whole);
      break;
    }
    case Mode::sideBySide: {
      master_.set_child_visible(true);
      pane_.set_child_visible(true);
      const int free = std::max(0, width - 1);
      const int left = free * 2 / 5;
      Gtk::Allocation start(allocation.get_x(), allocation.get_y(), left, allocation.get_height());
      Gtk::Allocation end(allocation.get_x() + left + 1, allocation.get_y(), free - left,
                          allocation.get_height());
      if (get_direction() == Gtk::TEXT_DIR_RTL) {
        end.set_x(allocation.get_x());
        end.set_width(free - left);
        start.set_x(allocation.get_x() + (free - left) + 1);
      }
      master_.size_allocate(start);
      pane_.size_allocate(end);
      hairlineX_ = (get_direction() == Gtk::TEXT_DIR_RTL ? free - left : left);
      if (!detail_ && onDetailMissing_ && !missing_.connected()) {
        // After this frame, and only while the layout is still on screen.
        missing_ = Glib::signal_idle().connect([this] {
          if (get_mapped() && !detail_ && mode_ == Mode::sideBySide && onDetailMissing_) onDetailMissing_();
          return false;
        });
      }
      break;
    }
  }
}

bool MasterDetailLayout::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  Gtk::Container::on_draw(cr);
  if (hairlineX_ >= 0) {
    const theme::Argb hairline = theme::AppTheme::colorsOf(*this).hairline;
    cr->set_source_rgba(hairline.r(), hairline.g(), hairline.b(), hairline.a());
    cr->rectangle(hairlineX_, 0, 1, get_allocated_height());
    cr->fill();
  }
  return false;
}

}  // namespace velmora::adaptive
