/*
 * Finds which widgets of a GTK tree ask for the most width, and words the result for a test's
 * message. One recursive walk measures the visible widgets and hands each to a visitor after its
 * children; one public search keeps the innermost widgets above a limit, the other ranks all that
 * were visited. Both sort plain records and only then turn them into holders. The records keep
 * bare widget pointers without a reference, so the tree must stay as it is during a search.
 */
#include "tests/support/widget_widths.h"

#include <gtk/gtk.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <algorithm>
#include <functional>
#include <sstream>

namespace velmora::testing {
namespace {

std::vector<GtkWidget*> childrenOf(GtkWidget* widget) {
  std::vector<GtkWidget*> out;
  if (!GTK_IS_CONTAINER(widget)) return out;
  // forall also reaches a container's internal children, which foreach would skip. The C callback
  // cannot capture, so the vector travels as its data.
  gtk_container_forall(
      GTK_CONTAINER(widget),
      [](GtkWidget* child, gpointer data) { static_cast<std::vector<GtkWidget*>*>(data)->push_back(child); },
      &out);
  return out;
}

std::string shortText(const std::string& text) {
  constexpr std::size_t kMost = 48;
  std::string one = text;
  std::replace(one.begin(), one.end(), '\n', ' ');
  // The limit counts bytes, not characters; past this return the byte at index 48 exists, so the
  // loop below may read it.
  if (one.size() <= kMost) return one;
  // Cut at a character boundary of the UTF-8 text.
  std::size_t cut = kMost;
  while (cut > 0 && (static_cast<unsigned char>(one[cut]) & 0xC0) == 0x80) --cut;
  // If a two-byte character starts at byte 47, byte 48 is its continuation, so the cut moves back
  // to 47 and drops the character whole.
  return one.substr(0, cut) + "...";
}

// The widget's type without gtkmm's prefix, its widget name when it has one, and its minimum width.
std::string step(GtkWidget* widget, int minimum) {
  std::string type = G_OBJECT_TYPE_NAME(widget);
  if (type.starts_with("gtkmm__")) type = type.substr(7);
  std::string out = type;
  const char* name = gtk_widget_get_name(widget);
  // GTK returns the type name for a widget that was given none, hence the comparison with the full
  // type name rather than the shortened one. A named box reads like GtkBox#side[320].
  if (name && std::string(name) != G_OBJECT_TYPE_NAME(widget)) out += "#" + std::string(name);
  return out + "[" + std::to_string(minimum) + "]";
}

std::string textOf(GtkWidget* widget) {
  if (GTK_IS_LABEL(widget)) {
    GtkLabel* label = GTK_LABEL(widget);
    std::string out = " \"" + shortText(gtk_label_get_text(label)) + "\"";
    if (gtk_label_get_line_wrap(label)) out += " (wraps)";
    if (gtk_label_get_ellipsize(label) != PANGO_ELLIPSIZE_NONE) out += " (ellipsised)";
    return out;
  }
  return {};
}

struct Measured {
  GtkWidget* widget;
  int minimum;
  int natural;
  int depth;
  std::string path;
};

// Children are visited before their parent, and a hidden widget ends its whole branch. childAbove
// tells the visitor that a visible direct child alone exceeds the limit, so the cause lies further
// down.
void measureAll(GtkWidget* widget, const std::string& above, int depth, int limit,
                const std::function<void(const Measured&, bool childAbove)>& visit) {
  if (!gtk_widget_get_visible(widget)) return;
  int minimum = 0, natural = 0;
  gtk_widget_get_preferred_width(widget, &minimum, &natural);
  const std::string path = above.empty() ? step(widget, minimum) : above + " > " + step(widget, minimum);
  bool childAbove = false;
  for (GtkWidget* child : childrenOf(widget)) {
    if (!gtk_widget_get_visible(child)) continue;
    int childMinimum = 0, childNatural = 0;
    gtk_widget_get_preferred_width(child, &childMinimum, &childNatural);
    if (childMinimum > limit) childAbove = true;
    // Narrow children are walked too: a scrolled window can have a small minimum over wide
    // content.
    measureAll(child, path, depth + 1, limit, visit);
  }
  // A holder none of whose children is too wide on its own: its line names what it lays side by side.
  std::string inside;
  // With a limit of 360, a row of 400 holding two buttons of 190 is described with both buttons,
  // since neither exceeds the limit alone.
  if (!childAbove && minimum > limit) {
    for (GtkWidget* child : childrenOf(widget)) {
      if (!gtk_widget_get_visible(child)) continue;
      int childMinimum = 0, childNatural = 0;
      gtk_widget_get_preferred_width(child, &childMinimum, &childNatural);
      inside += (inside.empty() ? " { " : ", ") + step(child, childMinimum) + textOf(child);
    }
    if (!inside.empty()) inside += " }";
  }
  const Measured one{widget, minimum, natural, depth, path + textOf(widget) + inside};
  visit(one, childAbove);
}

WidthHolder holderOf(const Measured& one) {
  return WidthHolder{Glib::wrap(one.widget), one.minimum, one.natural, one.path};
}

}  // namespace

int minimumWidth(Gtk::Widget& widget) {
  int minimum = 0, natural = 0;
  widget.get_preferred_width(minimum, natural);
  return minimum;
}

std::vector<WidthHolder> holdersOfWidth(Gtk::Widget& root, int limit) {
  std::vector<Measured> found;
  measureAll(root.gobj(), {}, 0, limit, [&](const Measured& one, bool childAbove) {
    // A parent above the limit is left out when a direct child is above it too, as that branch
    // reports its own holder.
    if (one.minimum > limit && !childAbove) found.push_back(one);
  });
  std::stable_sort(found.begin(), found.end(),
                   [](const Measured& a, const Measured& b) { return a.minimum > b.minimum; });
  std::vector<WidthHolder> out;
  for (const Measured& one : found) out.push_back(holderOf(one));
  return out;
}

std::vector<WidthHolder> widestWidgets(Gtk::Widget& root, std::size_t count) {
  std::vector<Measured> all;
  // The limit of 0 drops nothing here; it only means that children are listed just where none has
  // a minimum above 0.
  measureAll(root.gobj(), {}, 0, 0, [&](const Measured& one, bool) { all.push_back(one); });
  std::stable_sort(all.begin(), all.end(), [](const Measured& a, const Measured& b) {
    // On equal minimums the deeper widget comes first, as a parent often just passes on its
    // child's width.
    return a.minimum != b.minimum ? a.minimum > b.minimum : a.depth > b.depth;
  });
  if (all.size() > count) all.resize(count);
  std::vector<WidthHolder> out;
  for (const Measured& one : all) out.push_back(holderOf(one));
  return out;
}

std::string describeHolders(const std::vector<WidthHolder>& holders) {
  std::ostringstream out;
  for (const WidthHolder& one : holders) {
    out << one.minimum << " (natural " << one.natural << "): " << one.path << "\n";
  }
  return out.str();
}

}  // namespace velmora::testing
