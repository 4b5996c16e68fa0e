#pragma once

// The application's icon in the desktop's system tray, its tooltip and its menu.
//
// A menu is a list of items, each with a key that names it to the application; a click on an item calls its
// callback (when it has one) and is then announced on menuItemClicks() with the item's key. Setting a new
// menu replaces the whole menu.

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/broadcast.h"

namespace velmora::engine::platform {

struct TrayMenuItem {
  enum class Type { normal, separator };
  Type type = Type::normal;
  std::string key;
  std::string label;
  bool enabled = true;
  std::function<void()> onClick;

  static TrayMenuItem separator() {
    TrayMenuItem item;
    item.type = Type::separator;
    item.enabled = false;
    return item;
  }
};

// The tray refused an operation (no tray host, an icon file that does not exist). The message says which.
class TrayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Tray {
 public:
  virtual ~Tray() = default;
  // An absolute path of an image file, or the name of a themed icon.
  virtual void setIcon(const std::string& icon) = 0;
  virtual void setToolTip(const std::string& text) = 0;
  virtual void setContextMenu(std::vector<TrayMenuItem> items) = 0;
  // Removes the icon from the tray; a later setIcon shows it again.
  virtual void destroy() = 0;
  // The key of each clicked item, after its own callback has run.
  virtual Broadcast<std::string>& menuItemClicks() = 0;
  // Whether a tray host answers on the desktop now, so that the icon is shown somewhere the user can reach
  // it. A window hidden "to the tray" is lost to the user while this is false.
  virtual bool hostAvailable() const = 0;
  // Each change of hostAvailable(), with its new value.
  virtual Broadcast<bool>& hostChanges() = 0;
};

}  // namespace velmora::engine::platform
