#pragma once

// KeyedScreen: the screen of a route of the app's table, with the keys of every screen it may show: its own,
// the one a page shows when it lacks its extra, or the Activity view the tab host shows for the location. The
// keys let a test walk the table and find each screen either registered by a feature or listed as not built
// yet, so that a forgotten registration is caught rather than shown as a placeholder.

#include <utility>
#include <vector>

#include "clientcore/core/navigation/screen_key.h"
#include "engine/router/view/gtk_screen.h"

namespace velmora {

class KeyedScreen : public engine::GtkScreen {
 public:
  KeyedScreen(std::vector<ScreenKey> keys, Builder builder)
      : GtkScreen(std::move(builder)), keys_(std::move(keys)) {}

  const std::vector<ScreenKey>& keys() const { return keys_; }

 private:
  std::vector<ScreenKey> keys_;
};

}  // namespace velmora
