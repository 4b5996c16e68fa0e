#pragma once

// ScrollVisibilityNotifier (scrollVisibilityProvider): whether the floating chrome (bottom bar, quick-actions
// button) is shown while the user scrolls; true at start, for the whole process, never reset. The scrolling
// screens report the offset of their primary scroll view: more than 10 logical pixels down between two
// reports hides the chrome, more than 3 up brings it back, smaller moves change nothing. A screen or tab
// change calls show(), so that every screen starts with the chrome shown.
//
//   adjustment->signal_value_changed().connect([this] { scroll_.onScroll(adjustment->get_value()); });

#include <utility>

#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora {

class ScrollVisibilityNotifier : public engine::Notifier<bool> {
 public:
  static constexpr double kHideAfter = 10.0;
  static constexpr double kShowAfter = 3.0;

  explicit ScrollVisibilityNotifier(engine::Ref ref) : Notifier(std::move(ref), true) {}

  // Does nothing once the notifier was replaced, and for an offset that is not a finite number.
  void onScroll(double offset);
  // Shows the chrome and forgets the last offset (0).
  void show();

 private:
  double lastOffset_ = 0.0;
};

inline const engine::NotifierProvider<ScrollVisibilityNotifier> scrollVisibilityProvider{
    "scrollVisibilityProvider"};

}  // namespace velmora
