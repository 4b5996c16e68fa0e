/*
 * Keeps the icon, tooltip and menu a tray was given and lets a test click the menu. The setters
 * and destroy() call record() before touching state, so a call made to fail is still listed but
 * changes nothing.
 */
#include "tests/support/platform_fakes/fake_tray.h"

namespace velmora::testing {

using engine::platform::TrayMenuItem;

void FakeTray::record(const char* call) {
  calls_.emplace_back(call);
  if (failure_) throw engine::platform::TrayError(*failure_);
}

void FakeTray::setIcon(const std::string& icon) {
  record("setIcon");
  icon_ = icon;
  visible_ = true;
}

void FakeTray::setToolTip(const std::string& text) {
  record("setToolTip");
  toolTip_ = text;
}

void FakeTray::setContextMenu(std::vector<TrayMenuItem> items) {
  record("setContextMenu");
  menu_ = std::move(items);
}

void FakeTray::destroy() {
  record("destroy");
  visible_ = false;
}

void FakeTray::setHostAvailable(bool available) {
  if (available == hostAvailable_) return;
  hostAvailable_ = available;
  hostChanges_.emit(available);
}

bool FakeTray::click(const std::string& key) {
  for (const auto& item : menu_) {
    // A disabled item is passed over, so a later enabled one with the same key can still be
    // clicked.
    if (item.type != TrayMenuItem::Type::normal || item.key != key || !item.enabled) continue;
    // Copied first: the callback may replace the menu.
    auto callback = item.onClick;
    // The item's own callback runs before listeners of menuItemClicks() hear the key. After it,
    // neither item nor the loop may be used again, as menu_ may have changed.
    if (callback) callback();
    clicks_.emit(key);
    return true;
  }
  return false;
}

std::vector<std::string> FakeTray::menuKeys() const {
  std::vector<std::string> keys;
  for (const auto& item : menu_) keys.push_back(item.type == TrayMenuItem::Type::separator ? "-" : item.key);
  return keys;
}

}  // namespace velmora::testing
