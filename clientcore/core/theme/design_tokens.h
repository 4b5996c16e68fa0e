#pragma once

// DesignTokens: the spacing and motion values that depend on the window: how long an animation runs (none
// when the desktop turns animations off), how much room scrolling content leaves at the bottom, where a
// floating button sits, and how tall the bottom navigation island is.
//
// The navigation chrome publishes the island's height on the widget that holds the pages
// (publishIslandFootprint); views below it read it, and without one the fallback of 84 applies. Whoever
// follows the height (the quick-actions button, the bottom padding of lists) listens to its changes
// (listenToIslandFootprint): every publication that changes a holder's value is announced, once.

#include <gtkmm/widget.h>

#include <chrono>
#include <functional>
#include <optional>

#include "engine/async/subscription.h"

namespace velmora::theme {

namespace tokens {
inline constexpr std::chrono::milliseconds kStandardMotion{220};
inline constexpr double kIslandFootprintFallback = 84;
inline constexpr double kFabOffset = 12;
}  // namespace tokens

// `duration`, or zero when the widget's settings turn animations off (gtk-enable-animations).
std::chrono::milliseconds motionDuration(const Gtk::Widget& widget,
                                         std::chrono::milliseconds duration = tokens::kStandardMotion);
bool reducedMotion(const Gtk::Widget& widget);

// The bottom padding that scrolling content leaves free. `bottomInset` is the system's bottom inset of the
// window (none on this desktop).
double adaptiveBottomPadding(const Gtk::Widget& widget, bool hasFab = false, double bottomInset = 0);
// The distance of a floating action button from the bottom edge.
double fabBottomOffset(const Gtk::Widget& widget, double bottomInset = 0);
// The height the bottom navigation island occupies: the nearest published footprint, else the fallback.
double islandFootprint(const Gtk::Widget& widget);
// The nearest published footprint, none without one.
std::optional<double> publishedIslandFootprint(const Gtk::Widget& widget);
// Publishes (or, with a negative value, withdraws) the footprint for the widgets below `holder`. The
// listeners hear a value that differs from the holder's previous one (a value that is not a number always
// differs) and a withdrawal of a published value; republishing the same value is silent.
void publishIslandFootprint(Gtk::Widget& holder, double footprint);
// Calls `listener` after every announced change of any holder's footprint, until the subscription ends;
// listeners read the value of their own place again.
engine::Subscription listenToIslandFootprint(std::function<void()> listener);

// The same rules as pure functions of their inputs.
double adaptiveBottomPaddingFor(bool compact, bool hasFab, double bottomInset, double footprint);
double fabBottomOffsetFor(double bottomInset, double footprint);

}  // namespace velmora::theme
