#pragma once

// The check that a closed sheet or dialog ends what it started for itself. Each case opens its modal and
// waits until the modal's own work is under way (a request on its way, a poll between two reads, a timer);
// the rig closes it (Escape, or the case's own way), lets far more engine time pass than any of that work
// waits, and expects that the service heard nothing more and that the modal's content widget was finalized.
// A GTK critical fails the run by itself (the test environment makes them fatal). Every case runs twice, so
// that a modal whose first opening left something behind shows it on the second.
//
//   const testing::ModalLifetimeCase cases[] = {
//       {"plan change sheet following an attempt", "billing.change_sheet", [this] { ...open, start... }},
//   };
//   testing::expectClosedModalsEndTheirWork(*this, service, clock, cases);

#include <gdk/gdk.h>
#include <glib-object.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/async/fake_clock.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/screen_driver.h"

namespace velmora::testing {

struct ModalLifetimeCase {
  std::string name;
  // The automation id of the modal's own widget, the one whose finalization the rig watches.
  std::string content;
  // Opens the modal and waits until its work is under way.
  std::function<void()> start;
  // Closes it; none for Escape with the window focused.
  std::function<void()> close;
  // Paths that the screen beneath keeps asking for on its own schedule (a provider it watches that refreshes
  // every minute): their requests after the close are not the modal's.
  std::vector<std::string> screenPaths = {};
};

namespace detail {
inline void markModalContentFreed(gpointer freed, GObject*) { *static_cast<bool*>(freed) = true; }
}  // namespace detail

// `quiet` is how long the rig lets the engine clock run after the close, a second at a time: longer than
// every delay of the cases' work.
inline void expectClosedModalsEndTheirWork(ScreenDriver& driver, const FakeService& service,
                                           engine::FakeClock& clock, std::span<const ModalLifetimeCase> cases,
                                           std::chrono::seconds quiet = std::chrono::seconds(200)) {
  for (int round = 0; round < 2; ++round) {
    for (const ModalLifetimeCase& c : cases) {
      SCOPED_TRACE(c.name + ", round " + std::to_string(round + 1));
      c.start();
      Gtk::Widget* content = driver.byName(c.content);
      ASSERT_NE(content, nullptr) << c.content << " is not shown";
      bool freed = false;
      g_object_weak_ref(G_OBJECT(content->gobj()), detail::markModalContentFreed, &freed);
      if (c.close) {
        c.close();
      } else {
        driver.activate();
        driver.key(GDK_KEY_Escape);
      }
      driver.waitFor([&] { return freed || !driver.byName(c.content); });
      const std::size_t requests = service.requests().size();
      for (std::chrono::seconds passed{0}; passed < quiet; passed += std::chrono::seconds(1)) {
        clock.advance(std::chrono::seconds(1));
        driver.settle();
      }
      EXPECT_TRUE(freed) << "the content widget lives on";
      for (std::size_t i = requests; i < service.requests().size(); ++i) {
        const RecordedRequest& request = service.requests()[i];
        if (std::find(c.screenPaths.begin(), c.screenPaths.end(), request.path) != c.screenPaths.end())
          continue;
        ADD_FAILURE() << "after the close: " << request.method << " " << request.path;
      }
      if (!freed) g_object_weak_unref(G_OBJECT(content->gobj()), detail::markModalContentFreed, &freed);
    }
  }
}

}  // namespace velmora::testing
