#pragma once

// FakeTray: a Tray that shows nothing and records what it was told, for tests; click() plays a click on a
// menu item as the desktop would deliver it.

#include <optional>
#include <string>
#include <vector>

#include "engine/platform/tray.h"

namespace velmora::testing {

class FakeTray : public engine::platform::Tray {
 public:
  void setIcon(const std::string& icon) override;
  void setToolTip(const std::string& text) override;
  void setContextMenu(std::vector<engine::platform::TrayMenuItem> items) override;
  void destroy() override;
  engine::Broadcast<std::string>& menuItemClicks() override { return clicks_; }
  bool hostAvailable() const override { return hostAvailable_; }
  engine::Broadcast<bool>& hostChanges() override { return hostChanges_; }

  // A tray host comes (true, as the fake starts) or goes (false); a change is announced on hostChanges().
  void setHostAvailable(bool available);

  // Clicks the enabled normal item with `key` of the current menu; false when there is none.
  bool click(const std::string& key);
  // Makes every later call throw TrayError (a desktop without a tray host); nullopt ends that.
  void failWith(std::optional<std::string> message) { failure_ = std::move(message); }

  const std::string& icon() const { return icon_; }
  const std::string& toolTip() const { return toolTip_; }
  const std::vector<engine::platform::TrayMenuItem>& menu() const { return menu_; }
  // The keys of the current menu in order; a separator is listed as "-".
  std::vector<std::string> menuKeys() const;
  bool visible() const { return visible_; }
  // Every call in order: "setIcon", "setToolTip", "setContextMenu", "destroy".
  const std::vector<std::string>& calls() const { return calls_; }

 private:
  void record(const char* call);

  std::string icon_;
  std::string toolTip_;
  std::vector<engine::platform::TrayMenuItem> menu_;
  bool visible_ = false;
  std::vector<std::string> calls_;
  std::optional<std::string> failure_;
  bool hostAvailable_ = true;
  engine::Broadcast<bool> hostChanges_;
  engine::Broadcast<std::string> clicks_;
};

}  // namespace velmora::testing
