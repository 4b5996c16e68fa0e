#pragma once

// The small views the account-security pages share: texts in their roles, the filled, outlined and text
// buttons of the kit, a button that shows a small spinner while its action runs, the monospace block of
// codes and keys, and the icons of the security rows.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/widgets/busy_button.h"
#include "clientcore/features/security/state/security_activity.h"

namespace velmora::security_parts {

Gtk::Label* heading(const std::string& text);
Gtk::Label* body(const std::string& text, bool secondary = false);
Gtk::Label* small(const std::string& text, std::string_view colorClass);

enum class ButtonKind { filled, outlined, text, destructive };
Gtk::Button* button(const std::string& label, ButtonKind kind, const std::string& automationId);
// A button with an icon before its label.
Gtk::Button* iconButton(const std::string& label, const char* iconName, ButtonKind kind,
                        const std::string& automationId);

// A filled (or other) button whose label gives way to a small spinner, disabled, while busy.
class BusyButton : public widgets::BusyButton {
 public:
  BusyButton(const std::string& label, ButtonKind kind, const std::string& automationId);
};

// The lines in a selectable monospace block on a tinted panel.
Gtk::Widget* monospaceBlock(const std::vector<std::string>& lines, const std::string& automationId);

// A 24-px symbolic icon of the row icons' family.
Gtk::Image* rowIcon(const char* iconName);
const char* iconNameOf(SecurityEventIcon icon);

// Icon names of the hub's rows.
inline constexpr const char* kPasswordIcon = "dialog-password-symbolic";
inline constexpr const char* kEmailIcon = "mail-unread-symbolic";
inline constexpr const char* kTwoFactorIcon = "security-high-symbolic";
inline constexpr const char* kPasskeyIcon = "auth-fingerprint-symbolic";
inline constexpr const char* kDevicesIcon = "computer-symbolic";
inline constexpr const char* kApiKeysIcon = "network-server-symbolic";
inline constexpr const char* kActivityIcon = "document-open-recent-symbolic";
inline constexpr const char* kNewDeviceIcon = "system-log-out-symbolic";
inline constexpr const char* kCopyIcon = "edit-copy-symbolic";
inline constexpr const char* kWarningIcon = "dialog-warning-symbolic";

}  // namespace velmora::security_parts
