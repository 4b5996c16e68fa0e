// clear() on real widgets: what goes and what stays of managed children, children that their C++ owner
// keeps, nested containers, children that GTK made, and destroy handlers that look at their container, take
// a sibling away, or belong to the button whose click cleared the container.
#include "clientcore/core/widgets/clear_children.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velmora::widgets {
namespace {

// The widgets of one case by name: which of them were destroyed, and which are still there.
class Tracker {
 public:
  ~Tracker() {
    for (auto& [name, object] : objects_) {
      if (*object) g_object_remove_weak_pointer(*object, reinterpret_cast<gpointer*>(object.get()));
    }
  }

  // Follows `widget` under `name`; `onDestroy` runs from its "destroy" signal, after the name is logged.
  void track(Gtk::Widget& widget, const std::string& name, std::function<void(GtkWidget*)> onDestroy = {}) {
    auto object = std::make_unique<GObject*>(G_OBJECT(widget.gobj()));
    g_object_add_weak_pointer(*object, reinterpret_cast<gpointer*>(object.get()));
    objects_[name] = std::move(object);
    auto* handler = new Handler{this, name, std::move(onDestroy)};
    g_signal_connect_data(
        widget.gobj(), "destroy", G_CALLBACK(+[](GtkWidget* destroyed, gpointer data) {
          auto* handler = static_cast<Handler*>(data);
          handler->tracker->destroyed_.push_back(handler->name);
          handler->tracker->parentAtDestroy_[handler->name] = gtk_widget_get_parent(destroyed) != nullptr;
          if (handler->onDestroy) handler->onDestroy(destroyed);
        }),
        handler, +[](gpointer data, GClosure*) { delete static_cast<Handler*>(data); }, GConnectFlags(0));
  }

  // The names destroyed, sorted, with each destroy signal counted: "a,b" or "a,a" for one destroyed twice.
  std::string destroyed() const {
    std::vector<std::string> names = destroyed_;
    std::sort(names.begin(), names.end());
    return join(names);
  }
  // The names whose objects still exist, sorted.
  std::string alive() const {
    std::vector<std::string> names;
    for (const auto& [name, object] : objects_)
      if (*object) names.push_back(name);
    return join(names);
  }
  bool hadParentAtDestroy(const std::string& name) const { return parentAtDestroy_.at(name); }

 private:
  struct Handler {
    Tracker* tracker;
    std::string name;
    std::function<void(GtkWidget*)> onDestroy;
  };
  static std::string join(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
    return text.empty() ? "-" : text;
  }

  std::map<std::string, std::unique_ptr<GObject*>> objects_;
  std::vector<std::string> destroyed_;
  std::map<std::string, bool> parentAtDestroy_;
};

Gtk::Label* managedLabel(Gtk::Container& into, Tracker& tracker, const std::string& name,
                         std::function<void(GtkWidget*)> onDestroy = {}) {
  auto* label = Gtk::make_managed<Gtk::Label>(name);
  into.add(*label);
  tracker.track(*label, name, std::move(onDestroy));
  return label;
}

TEST(Clear, DestroysWhatTheContainerOwnsAndHandsBackWhatItsOwnerKeeps) {
  struct Case {
    const char* what;
    // Fills the container; `kept` is a widget that the case's own code owns, as a member would be.
    std::function<void(Gtk::Container& container, Tracker& tracker, Gtk::Label& kept)> fill;
    std::string destroyed;
    std::string alive;  // of the tracked widgets besides `kept`, which always stays
  };
  const Case cases[] = {
      {"an empty container", [](Gtk::Container&, Tracker&, Gtk::Label&) {}, "-", "-"},
      {"managed children",
       [](Gtk::Container& container, Tracker& tracker, Gtk::Label&) {
         managedLabel(container, tracker, "a");
         auto* button = Gtk::make_managed<Gtk::Button>("b");
         container.add(*button);
         tracker.track(*button, "b");
       },
       "a,b", "-"},
      {"a child its owner keeps, between managed ones",
       [](Gtk::Container& container, Tracker& tracker, Gtk::Label& kept) {
         managedLabel(container, tracker, "a");
         container.add(kept);
         managedLabel(container, tracker, "c");
       },
       "a,c", "-"},
      {"nested containers go with everything in them",
       [](Gtk::Container& container, Tracker& tracker, Gtk::Label&) {
         auto* outer = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
         container.add(*outer);
         tracker.track(*outer, "outer");
         managedLabel(*outer, tracker, "inner");
         auto* grid = Gtk::make_managed<Gtk::Grid>();
         outer->add(*grid);
         tracker.track(*grid, "grid");
         managedLabel(*grid, tracker, "deep");
       },
       "deep,grid,inner,outer", "-"},
      {"a child that GTK made",
       [](Gtk::Container& container, Tracker& tracker, Gtk::Label&) {
         GtkWidget* made = gtk_label_new("made");
         gtk_container_add(container.gobj(), made);
         tracker.track(*Glib::wrap(made), "made");
       },
       "made", "-"},
      {"a destroy handler that takes its sibling away",
       [](Gtk::Container& container, Tracker& tracker, Gtk::Label&) {
         Gtk::Label* b = managedLabel(container, tracker, "b");
         // Whichever goes first: a's handler destroys b when b is still there.
         auto sibling = std::make_shared<GObject*>(G_OBJECT(b->gobj()));
         g_object_add_weak_pointer(*sibling, reinterpret_cast<gpointer*>(sibling.get()));
         managedLabel(container, tracker, "a", [sibling](GtkWidget*) {
           if (*sibling) gtk_widget_destroy(GTK_WIDGET(*sibling));
         });
         // In a box a comes first, so that its handler takes b ahead of the loop.
         if (auto* box = dynamic_cast<Gtk::Box*>(&container)) box->reorder_child(*b, 1);
       },
       "a,b", "-"},
  };
  for (const Case& c : cases) {
    for (const bool grid : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (grid ? " in a grid" : " in a box"));
      Tracker tracker;
      Gtk::Label kept("kept");
      std::unique_ptr<Gtk::Container> container;
      if (grid) {
        container = std::make_unique<Gtk::Grid>();
      } else {
        container = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
      }
      c.fill(*container, tracker, kept);

      clear(*container);

      EXPECT_TRUE(container->get_children().empty());
      EXPECT_EQ(tracker.destroyed(), c.destroyed) << "each child destroyed once";
      EXPECT_EQ(tracker.alive(), c.alive);
      EXPECT_EQ(kept.get_parent(), nullptr) << "the kept child is out of the container";
      EXPECT_EQ(kept.get_text(), "kept") << "and alive";
      container->add(kept);
      EXPECT_EQ(kept.get_parent(), container.get()) << "its owner can show it again";
      container->remove(kept);
    }
  }
}

TEST(Clear, ADestroyedChildIsOutOfItsContainerAndItsClickEndsOnALiveObject) {
  // As gtk_widget_destroy() takes a child: out of the container before its destroy handlers run.
  {
    Tracker tracker;
    Gtk::Box box;
    managedLabel(box, tracker, "row");
    clear(box);
    EXPECT_FALSE(tracker.hadParentAtDestroy("row"));
  }
  // A button whose click renders its row again clears the container it sits in; its C++ object, whose
  // handler is still running, goes only when the click is over.
  struct TrackedButton : Gtk::Button {
    explicit TrackedButton(bool& deleted) : Gtk::Button("Retry"), deleted_(deleted) {}
    ~TrackedButton() override { deleted_ = true; }
    bool& deleted_;
  };
  Tracker tracker;
  Gtk::Box box;
  bool deleted = false;
  bool deletedInHandler = true;
  auto* button = Gtk::make_managed<TrackedButton>(deleted);
  box.add(*button);
  tracker.track(*button, "button");
  button->signal_clicked().connect([&] {
    clear(box);
    deletedInHandler = deleted;
  });
  gtk_button_clicked(GTK_BUTTON(button->gobj()));
  EXPECT_FALSE(deletedInHandler);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(tracker.destroyed(), "button");
  EXPECT_TRUE(box.get_children().empty());
}

}  // namespace
}  // namespace velmora::widgets
