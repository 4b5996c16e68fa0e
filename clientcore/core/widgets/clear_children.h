#pragma once

// clear(container): empties a container that a view fills again on each render (a list's rows, a slot's
// content, a sheet's body), the one way to throw away what it showed before.
//
// Each child goes as its owner says, the way gtkmm hands ownership out:
//  - a managed child (Gtk::make_managed, Gtk::manage, or made by GTK itself) belongs to the container: it is
//    destroyed, and its nested children with it. It goes as gtk_widget_destroy() takes it: out of the
//    container first, then its "destroy" handlers run, then its C++ object is deleted once nobody holds a
//    reference any more, so that a handler of the child that is running (a button's click that re-renders
//    the view it sits in) finishes on a live object;
//  - a child that is not managed belongs to its C++ owner (a member, a std::unique_ptr): it is only taken
//    out, alive, for that owner to add again or delete.
// A child that a destroy handler of a sibling took away meanwhile is skipped. A container whose children are
// taken out to be shown again elsewhere (the same managed row moved to another column) does not clear: it
// removes them itself.

#include <gtkmm/container.h>

namespace velmora::widgets {

void clear(Gtk::Container& container);

}  // namespace velmora::widgets
