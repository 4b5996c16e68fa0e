#pragma once

// ActivityHeaderHost: what an ActivityHeader reports to the tab host around it. A host (the Activity tab's
// ActivityScreen) shows several views, each headed by an ActivityHeader, and owns one view switcher, which
// it moves into the header of the view on screen: headers announce themselves when they come under a host
// and leave when they go, and the host calls back the header's holdSwitcher, releaseSwitcher,
// reserveSwitcherHeight and, when the host goes first, hostGone.
//
// The host marks its widget (markHost); a header finds the nearest marked widget above it (of).

namespace Gtk {
class Widget;
}

namespace velmora::widgets {

class ActivityHeader;

class ActivityHeaderHost {
 public:
  // The host whose widget is `widget` or holds it, or null outside every host.
  static ActivityHeaderHost* of(Gtk::Widget& widget);

  // A header came under the host, or leaves it.
  virtual void attachHeader(ActivityHeader& header) = 0;
  virtual void detachHeader(ActivityHeader& header) = 0;

 protected:
  ActivityHeaderHost() = default;
  ~ActivityHeaderHost() = default;
  ActivityHeaderHost(const ActivityHeaderHost&) = delete;
  ActivityHeaderHost& operator=(const ActivityHeaderHost&) = delete;

  // The headers inside `widget` find this host from now on; unmarkHost before the host goes.
  void markHost(Gtk::Widget& widget);
  void unmarkHost(Gtk::Widget& widget);
};

}  // namespace velmora::widgets
